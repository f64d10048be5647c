#include "combat/Weapons.h"

#include <algorithm>
#include <string>

#include "combat/Weapon.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"

using namespace platform;

void Weapons::Fields(FieldSink& f) {
    f("id", &Weapons::id);
    f("weapons", &Weapons::weapons);
    f("_ammo", &Weapons::ammo_);
    f("damage", &Weapons::damage);
    f("MAX_AMMO", &Weapons::MAX_AMMO);
    f("totalWeapons", &Weapons::totalWeapons);
    f("counter", &Weapons::counter);
}

void Weapon::Fields(FieldSink& f) {
    f("firePoint", &Weapon::firePoint);
    f("bullet", &Weapon::bullet);
    // "type" names the component kind in a template entry, so the field goes by another key.
    f("weaponType", &Weapon::type);
    f("placement", &Weapon::placement);
}

void Weapons::Awake() {
    // Content may carry any number; each round is a HUD icon and a reload step.
    const int clamped = std::clamp(MAX_AMMO, 0, MAX_AMMO_LIMIT);
    if (clamped != MAX_AMMO) {
        Vantor::LogError("Weapons " + GetSceneObject().Name() + ": MAX_AMMO " + std::to_string(MAX_AMMO) +
                         " is outside 0.." + std::to_string(MAX_AMMO_LIMIT) + "; using " + std::to_string(clamped));
        MAX_AMMO = clamped;
    }
}

void Weapons::Start() {
    // A template may carry a negative count; the magazine never shows one.
    Setammo(ammo_);
    if (weapons.empty())
        for (Weapon* w : GetSceneObject().GetComponentsInChildren<Weapon>()) weapons.emplace_back(w);
    totalWeapons = static_cast<int>(weapons.size());
    id = GetSceneObject().Name();
}

void Weapons::Reload() {
    Setammo(MAX_AMMO);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::EMPTYAMMO);
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnReload.Raise(MAX_AMMO);
}

Weapon* Weapons::GetAvailableWeapon() {
    if (totalWeapons <= 0) {
        Vantor::LogWarning("No Available Weapon");
        return nullptr;
    }
    // A stored counter out of range (content may carry any number) starts again at the first.
    counter = counter < -1 || counter + 1 >= totalWeapons ? 0 : counter + 1;
    if (counter >= static_cast<int>(weapons.size())) {
        Vantor::LogWarning("No Available Weapon");
        return nullptr;
    }
    return weapons[static_cast<size_t>(counter)].Get();
}
