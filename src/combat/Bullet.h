#pragma once
// Every projectile of the game: the character's bullets and throwables and the enemies' shots.
// A body pushed once by its shooter and then left to the physics engine, kept in the x-y
// plane and destroyed 5 s of scaled time after it appears. Its trigger contacts raise the
// hub's hit events, leave impact effects on the environment and stop it there.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class MeshRenderer;
class RigidBody;
}  // namespace platform

class Bullet : public platform::Component {
public:
    static constexpr float LIFETIME_SECONDS = 5;

    platform::Ref<platform::RigidBody> rb;     // found on the projectile when unset
    platform::Ref<platform::MeshRenderer> mr;  // hidden on an environment hit
    float velocity = 50;                       // launch impulse is velocity / 2 along forward
    int damage = 1;
    bool fromPlayer = false;
    bool isRegistered = true;  // false: a player projectile no longer hits enemies
    bool onHead = false;       // set by a head contact; stays set
    bool spent = false;        // set by an environment hit: it lies where it stopped and hits nothing
    bool isRotating = false;
    float rotatingSpeed = 0;  // degrees per frame about the forward axis
    // Looks of the shot, effect names under "Prefabs/VFX/" ("" for none): a flash left where
    // the projectile starts, facing its flight, and a streak that follows it for its life.
    std::string launchVFX;
    std::string trailVFX;
    static constexpr float LAUNCH_VFX_SECONDS = 0.5f;  // scaled time the flash object lives

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    // Gives the projectile its launch push: forward axis × velocity / 2.
    void Launch();

private:
    void HitEnemy(platform::Collider& other);
    void HitPlayer(platform::Collider& other);
    void HitEnvironment(platform::Collider& other);
};
