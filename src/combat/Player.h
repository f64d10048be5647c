#pragma once
// The player character's root component: runs along the stage, is moved by trigger zones,
// holds a weapon set, aims, shoots on taps and becomes a ragdoll when hit.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/RagdollPart.h"
#include "combat/UpperBody.h"
#include "combat/Weapon.h"
#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class ParticleSystem;
class RigidBody;
class SceneObject;
class Template;
class Transform;
template <class E>
struct EnumNames;
}  // namespace platform

class Weapons;
class LookAt;
class LaserAim;
class MetaTarget;

enum class CHARACTER_STATE { IDLE, RUNNING, ANIMATION };

template <>
struct platform::EnumNames<CHARACTER_STATE> {
    static constexpr std::array<const char*, 3> names{"IDLE", "RUNNING", "ANIMATION"};
};
static_assert(platform::EnumNames<CHARACTER_STATE>::names.size() ==
              static_cast<size_t>(CHARACTER_STATE::ANIMATION) + 1);

class Player : public platform::Component {
public:
    static constexpr float DISTANCE_FROM_NECK = 6.0f;   // metres from the aim pivot to the aim marker
    static constexpr float AIM_TARGET_DISTANCE = 3.0f;  // metres in front of the muzzle the aim target sits
    static constexpr float RUN_STEP = 0.2f;             // metres walked per physics step at time scale 1
    static constexpr float GROUND_RAY_LENGTH = 3.0f;    // metres the ground-alignment rays reach

    platform::Ref<platform::Animator> animator;               // the character's controller (template)
    bool isFlip = false;                                      // running the mirrored (-x) route of a boss fight
    bool isBoss = false;                                      // a boss fight is under way (zones may mirror the route)
    bool isBossKilled = false;                                // the boss died; the next zone or landing celebrates
    UpperBody upperBody;                                      // the spine bone the aim turns, and its rest rotation
    platform::Ref<platform::RigidBody> rb;                    // the root body, found before the first frame
    platform::Ref<LaserAim> laserAim;                         // the sight, found when the run starts
    std::vector<std::string> characterParams;                 // the controller's bool parameters, at run start
    platform::Ref<platform::SceneObject> neck;                // where enemies aim (template)
    platform::Ref<platform::SceneObject> aimTarget;           // a clone of aimTargetPrefab, 3 m before the muzzle
    std::shared_ptr<platform::Template> aimTargetPrefab;      // default "Prefabs/AimTarget"
    platform::Ref<platform::SceneObject> direction;           // the aim marker the look-at follows (template)
    platform::Ref<LookAt> lookAt;                             // the look-at pass of the aim
    std::vector<platform::Ref<platform::RigidBody>> rbChild;  // every body of the hierarchy, the root's included
    platform::Ref<Weapons> weapons;                           // the equipped set (none while one loads)
    std::shared_ptr<platform::Template> bullet;               // the projectile of the set's first piece, at run start
    std::vector<platform::Ref<platform::ParticleSystem>> dustRunning;  // [1] is the running dust
    std::vector<RagdollPart> ragdollParts;  // the "mix" bones, captured before the first frame
    std::map<Weapon::PLACEMENT, platform::Ref<platform::Transform>> weaponPlacements;  // hand points by name
    CHARACTER_STATE state = CHARACTER_STATE::IDLE;                                     // IDLE until the run starts
    bool canShoot = false;                                                             // an aim window is open
    platform::Ref<::MetaTarget> metaTarget;                                            // the open aim window, or none
    float rotSmoothing = 10;  // per second: how fast the body leans to the ground's slope

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    CHARACTER_STATE STATE() const { return state; }
    void SetSTATE(CHARACTER_STATE s) { state = s; }

    void StartGame();
    void SetIdle();
    void CelebrationBoss();
    void ParticleSet(bool isActive);
    void Walk();
    void WaitAndExecute(std::function<void()> action, float f);
    void CanShoot();

    void EquipWeapon(Weapons* set);
    void Shoot();
    void Shoot(Weapon* w);

    void SetAimDegree(float degree, float degreeZ);
    void SetAimTarget(platform::Transform* transform);
    ::MetaTarget* MetaTarget() const { return metaTarget.Get(); }
    void SetMetaTarget(::MetaTarget* value);

    void SetRagdoll(bool isActive);

    // Gives back the character as it was built, for a new stage: ragdoll off, every bone at
    // its rest pose and every body still, the root body's template mass, the animator enabled
    // and standing idle. A run that ended as a ragdoll leaves none of it behind.
    void StandForNewRun();

private:
    struct RestPose {
        platform::Ref<platform::Transform> bone;
        platform::Vec3 localPosition{0.0f};
        platform::Quat localRotation{1, 0, 0, 0};
    };
    std::vector<RestPose> restPose_;  // the hierarchy's local placement before the first frame
    float rootMass_ = 1.0f;           // kg, the root body's mass before the first frame

    // The common start of SetIdle and CelebrationBoss.
    void StandIdle();
    void AlignToGround(const platform::Vec3& rayDirection);
    platform::Task CelebrationTask();
    // The root's own collider and kinematic flag while the ragdoll is on.
    bool rootKinematicBeforeRagdoll_ = false;
    bool ragdollOn_ = false;
    bool celebrated_ = false;  // this stage's boss celebration has begun (one win per kill)
};
