#pragma once
// A weapon set: the pieces the character holds and the magazine they share. Shots take the
// pieces in turn (a pair fires left, right, left ...). Attaching the set to the character is
// the character's business (Player::EquipWeapon).
#include <string>
#include <vector>

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
}

class Weapon;

class Weapons : public platform::Component {
public:
    std::string id;  // the set's object name, taken before the first frame
    // The pieces; when the template leaves it empty, every Weapon of the set's hierarchy.
    std::vector<platform::Ref<Weapon>> weapons;
    int ammo_ = 0;   // rounds left; use ammo()/Setammo()
    int damage = 1;  // damage of each projectile fired from this set
    // Magazine size, 0 to MAX_AMMO_LIMIT (a set stored with more is clamped when it is created,
    // logged); the HUD shows its rounds.
    int MAX_AMMO = 6;
    int totalWeapons = 0;  // pieces of the set, counted before the first frame
    int counter = -1;      // index of the piece that fired last (-1: none yet)

    // The largest magazine a set may have. The shipped sets hold 4 to 14 rounds.
    static constexpr int MAX_AMMO_LIMIT = 999;

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void Start() override;

    int ammo() const { return ammo_; }
    void Setammo(int value) { ammo_ = value < 0 ? 0 : value; }

    // Refills the magazine, plays EMPTYAMMO and refills the HUD's round icons.
    void Reload();
    // The piece for the next shot, or nullptr (with a warning) when the set has none.
    Weapon* GetAvailableWeapon();
};
