#pragma once
// An enemy placed in the stage: takes the character's hits (double on the head), stops
// animating and pays its gems when its health runs out, turns its head to the character
// when it comes near, and fires a shot that cannot miss when a trigger zone tells it to.
// A boss has a health bar, shrugs off projectiles already in flight after each hit and may
// fire on every order.
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class RigidBody;
class Template;
class Transform;
}  // namespace platform
class Bullet;
class LookAt;

class Enemy : public platform::Component {
public:
    int gem = 0;  // paid into the stage's earnings on death
    float baseHP_ = 1;
    bool isBoss = false;
    // The boss bar's fill: a box scaled along x by the health fraction (never below 0 on
    // screen; healthFill keeps the exact fraction).
    platform::Ref<platform::Transform> healthBar;
    platform::Ref<platform::Transform> firepoint;  // the shot starts at its x and y
    platform::Ref<LookAt> lookAt;
    float distanceTrigger = 0;
    bool isPassed = false;  // no more tracking of the character
    std::shared_ptr<platform::Template> bullet;
    platform::Ref<platform::Animator> animator;
    bool shootNoMiss = false;
    bool wasBeingShot = false;
    std::vector<platform::Ref<platform::RigidBody>> rb;
    float HP_ = 1;
    float healthFill = 1;  // HP / BaseHP after the last boss hit

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void FixedUpdate() override;
    // A boss's health bar turns to face the camera, so it reads whichever way the boss stands.
    void LateUpdate() override;

    float BaseHP() const { return baseHP_; }
    float HP() const { return HP_; }
    void SetHP(float value) { HP_ = value; }
    bool IsDead() const { return HP_ <= 0; }

    // One projectile hit; the game manager passes the hit enemy as both receiver and enemy.
    void GetHit(Bullet* bullet, Enemy* enemy);
    // Fires the shot that cannot miss: at the character's neck, or beside a sliding character.
    void ShootNoMiss();
    // Death of the figure: the animator stops and the bones of rb stop following the
    // animation and fall as a ragdoll (an explosion then throws them). Once.
    void Fall();
    bool Fallen() const { return fallen_; }

    // The effect under "Prefabs/VFX/" that a kill bursts out of the body.
    static constexpr const char* GEM_POP_VFX = "Gem_Pop";

private:
    void SetHealthFill(float fill);
    void KillFeedback();
    bool fallen_ = false;
};
