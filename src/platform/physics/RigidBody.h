#pragma once
// A rigid body: gives its object (and the colliders on it and below it) mass, velocity and
// gravity. Dynamic bodies write their pose back into the transform after every physics step;
// kinematic bodies follow their transform and push dynamic ones. Setting the transform of any
// body teleports it at the next step (velocity kept).
//
// Settings change through their setters, which tell the world; the change takes effect at the
// next physics step. A body whose settings and transform did not change costs the step nothing.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;
class PhysicsWorld;
namespace physics_detail {
struct BodySlot;
struct Impl;
}  // namespace physics_detail

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bits of RigidBody::constraints: world axes along which the body may not move or turn.
struct RigidbodyConstraints {
    static constexpr int NONE = 0;
    static constexpr int FREEZE_POSITION_X = 2;
    static constexpr int FREEZE_POSITION_Y = 4;
    static constexpr int FREEZE_POSITION_Z = 8;
    static constexpr int FREEZE_ROTATION_X = 16;
    static constexpr int FREEZE_ROTATION_Y = 32;
    static constexpr int FREEZE_ROTATION_Z = 64;
    static constexpr int FREEZE_POSITION = 14;
    static constexpr int FREEZE_ROTATION = 112;
    static constexpr int FREEZE_ALL = 126;
};

class RigidBody : public Component {
public:
    // kg, above zero (default 1).
    float Mass() const { return mass_; }
    void SetMass(float kg);
    // Linear damping: v /= 1 + drag·dt each step (default 0).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    // The same for the angular velocity (default 0.05).
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // Whether the world's gravity acts on it (default true).
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    // Moved by its transform and MovePosition instead of by forces (default false).
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on);
    // RigidbodyConstraints bits (default NONE).
    int Constraints() const { return constraints_; }
    void SetConstraints(int bits);
    // Whether the body may fall asleep when it comes to rest (and then cost nothing per step
    // until something wakes it). Off: it stays awake, and Sleep() only stops it. Default true.
    bool CanSleep() const { return canSleep_; }
    void SetCanSleep(bool on);
    // m/s, and rad/s for turning: a body slower than this in both for 2 s falls asleep (when
    // it may). Higher lets a jittering pile, such as a ragdoll on the ground, come to rest.
    // Default 0.1.
    float SleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float speed);

    // m/s and rad/s in world space. Setting them on a kinematic body has no effect.
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    // The body's own pose. Setting it teleports body and transform at once.
    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 WorldCenterOfMass() const;

    // Forces accumulate and act in the next physics step; no effect on kinematic or inactive
    // bodies. Force: Δv = F·dt/m; Acceleration: Δv = a·dt; Impulse: Δv = J/m;
    // VelocityChange: Δv = v.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Also turns the body by (position − centre of mass) × force.
    void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    // Pushes away from `center`, applied at the point of the body's colliders nearest to it
    // and falling off linearly to nothing at `radius` (no falloff when radius ≤ 0). The centre
    // is lowered by `upwardsModifier` for the direction only, which lifts the push.
    void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies: move there during the next step, pushing what is in the way; the
    // transform follows after the step. Dynamic bodies are placed there before the step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    RigidBody() { systemRole_ = ROLE_RIGID_BODY; }

    static void Fields(FieldSink& f);
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::Impl;
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodySlot* slot_ = nullptr;
    // Tells the world that a setting changed.
    void Edited();
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = RigidbodyConstraints::NONE;
    bool canSleep_ = true;
    float sleepThreshold_ = 0.1f;
    // Kept while the body is out of the simulation.
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
};

}  // namespace platform
