/*
 * Component side of a rigid body: it holds the settings and forwards calls to the Bullet body
 * reached through slot_. While slot_ is null there is no Bullet body, so velocities are kept in
 * the component, poses come from the Transform, and forces and moves are dropped. Changed settings
 * are reported to the world through Edited(), while velocity and pose setters reach Bullet at
 * once. Forces and move targets are only recorded on the slot and queued. Enabling registers the
 * component with the current world, which must happen before any of the slot paths can work.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>
#include <limits>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

using namespace physics_detail;

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gate for vectors coming from callers: a single NaN or infinity stored in a body would spread
// through later arithmetic. The path string is built only on failure, so the normal case costs
// three checks.
bool Usable(const RigidBody& rb, const Vec3& v, const char* what) {
    if (Finite(v)) return true;
    Log::Warning(std::string("RigidBody on ") + rb.GetSceneObject().Path() + ": " + what + " is not finite; ignored");
    return false;
}

}  // namespace

// Exposes the members themselves, so a value written through these pointers does not pass the
// setters and does not call Edited() by itself. The velocities are not listed.
void RigidBody::Fields(FieldSink& f) {
    f("mass", &RigidBody::mass_);
    f("drag", &RigidBody::drag_);
    f("angularDrag", &RigidBody::angularDrag_);
    f("useGravity", &RigidBody::useGravity_);
    f("isKinematic", &RigidBody::isKinematic_);
    f("constraints", &RigidBody::constraints_);
    f("canSleep", &RigidBody::canSleep_);
    f("sleepThreshold", &RigidBody::sleepThreshold_);
}

namespace {
// Sets a setting and reports whether it changed (NaN never equals itself: always a change).
template <class T>
bool Change(T& field, T value) {
    // Setting mass 2 on a body whose mass is already 2 stops here, so the world is not told and
    // has nothing to read again.
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

void RigidBody::SetMass(float kg) {
    if (Change(mass_, kg)) Edited();
}
// Drag is read by every step of a dynamic body, so it needs no telling.
void RigidBody::SetDrag(float drag) { drag_ = drag; }
void RigidBody::SetAngularDrag(float drag) { angularDrag_ = drag; }
void RigidBody::SetUseGravity(bool on) {
    if (Change(useGravity_, on)) Edited();
}
void RigidBody::SetIsKinematic(bool on) {
    if (Change(isKinematic_, on)) Edited();
}
void RigidBody::SetConstraints(int bits) {
    if (Change(constraints_, bits)) Edited();
}
void RigidBody::SetCanSleep(bool on) {
    if (Change(canSleep_, on)) Edited();
}
void RigidBody::SetSleepThreshold(float speed) {
    if (Change(sleepThreshold_, speed)) Edited();
}

void RigidBody::Edited() {
    // Without a slot the new value simply stays in the field.
    if (slot_ && world_) world_->Edited(*this);
}

void RigidBody::OnEnable() {
    // Current() is null when there is no engine; the component then stays unregistered and world_
    // is left as it was. Keeping the pointer makes the later Remove go to the same world that got
    // the Add.
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        world_ = w;
        w->Add(*this);
    }
}

void RigidBody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void RigidBody::OnDestroy() {
    // Nothing in this method or OnDisable clears world_, so Remove may be reached for a body that
    // was already taken out on disable.
    if (world_) world_->Remove(*this);
}

Vec3 RigidBody::Velocity() const { return slot_ ? FromBt(slot_->rb->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(const Vec3& v) {
    if (!Usable(*this, v, "velocity")) return;
    if (!slot_) {
        velocity_ = v;
        return;
    }
    slot_->rb->setLinearVelocity(ToBt(v));
    // Bullet does not wake a sleeping body when its velocity is set, so a non-zero value needs
    // activate. Zero skips it, which lets a resting body stay asleep.
    if (v != Vec3(0.0f) && !isKinematic_) slot_->rb->activate(true);
}

Vec3 RigidBody::AngularVelocity() const { return slot_ ? FromBt(slot_->rb->getAngularVelocity()) : angularVelocity_; }

void RigidBody::SetAngularVelocity(const Vec3& w) {
    if (!Usable(*this, w, "angular velocity")) return;
    if (!slot_) {
        angularVelocity_ = w;
        return;
    }
    slot_->rb->setAngularVelocity(ToBt(w));
    if (w != Vec3(0.0f) && !isKinematic_) slot_->rb->activate(true);
}

Vec3 RigidBody::Position() const {
    if (!slot_) return GetTransform().Position();
    const btTransform& w = slot_->rb->getWorldTransform();
    // Bullet's origin is the centre of mass, so the object's position is found by taking off the
    // rotated offset. With com (0,1,0), no rotation and an origin at (0,5,0), the result is
    // (0,4,0).
    return FromBt(w.getOrigin()) - FromBt(w.getRotation()) * slot_->com;
}

Quat RigidBody::Rotation() const {
    if (!slot_) return GetTransform().Rotation();
    return FromBt(slot_->rb->getWorldTransform().getRotation());
}

void RigidBody::SetPosition(const Vec3& p) {
    if (!Usable(*this, p, "position")) return;
    Transform& t = GetTransform();
    // Taken from Bullet when there is a slot, so moving the body keeps its simulated rotation, not
    // the one in the Transform.
    const Quat rot = Rotation();
    t.SetPosition(p);
    if (!slot_) return;
    world_->impl_->TeleportBody(*slot_, p, rot);
    // Comes after the teleport because setting the Transform also lists it as moved, although
    // Bullet already has this pose.
    world_->impl_->MarkSynced(*slot_);
}

void RigidBody::SetRotation(const Quat& q) {
    Transform& t = GetTransform();
    const Vec3 pos = Position();
    t.SetRotation(q);
    if (!slot_) return;
    world_->impl_->TeleportBody(*slot_, pos, glm::normalize(q));
    world_->impl_->MarkSynced(*slot_);
}

Vec3 RigidBody::WorldCenterOfMass() const {
    if (!slot_) return GetTransform().Position();
    return FromBt(slot_->rb->getWorldTransform().getOrigin());
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
    // Rejected pushes are lost, not stored for later as velocities are. The slot test comes first,
    // so a body without one logs no warning.
    if (!slot_ || isKinematic_ || !Usable(*this, force, "force")) return;
    PendingForces& p = slot_->pending;
    switch (mode) {
        // Each mode has its own sum because the units differ. Calls add up: two Force calls of 5
        // along x leave 10 pending.
        case ForceMode::Force: p.force += force; break;
        case ForceMode::Acceleration: p.acceleration += force; break;
        case ForceMode::Impulse: p.impulse += force; break;
        case ForceMode::VelocityChange: p.velocityChange += force; break;
    }
    p.any = true;
    world_->impl_->QueuePending(*slot_);
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!slot_ || isKinematic_ || !Usable(*this, torque, "torque")) return;
    PendingForces& p = slot_->pending;
    switch (mode) {
        case ForceMode::Force: p.torque += torque; break;
        case ForceMode::Acceleration: p.angularAcceleration += torque; break;
        case ForceMode::Impulse: p.torqueImpulse += torque; break;
        case ForceMode::VelocityChange: p.angularVelocityChange += torque; break;
    }
    p.any = true;
    world_->impl_->QueuePending(*slot_);
}

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    if (!slot_ || isKinematic_ || !Usable(*this, force, "force") || !Usable(*this, position, "force position")) return;
    // Also sets the any flag and queues the slot, so the turning part below only has to be added.
    AddForce(force, mode);
    // Lever arm times push: a force (0,3,0) applied 2 to the right of the centre of mass gives a
    // turn of (0,0,6).
    const Vec3 turn = glm::cross(position - WorldCenterOfMass(), force);
    PendingForces& p = slot_->pending;
    switch (mode) {
        case ForceMode::Force: p.torque += turn; break;
        // This turn is a lever arm times an acceleration, not an angular acceleration, so it is
        // kept apart from what AddTorque collects. The VelocityChange case does the same.
        case ForceMode::Acceleration: p.accelerationTorque += turn; break;
        case ForceMode::Impulse: p.torqueImpulse += turn; break;
        case ForceMode::VelocityChange: p.velocityChangeTorque += turn; break;
    }
}

void RigidBody::AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!slot_ || isKinematic_) return;
    if (!std::isfinite(force) || !Usable(*this, center, "explosion centre") || !std::isfinite(upwardsModifier) ||
        std::isnan(radius)) {
        Log::Warning("RigidBody on " + GetSceneObject().Path() + ": explosion values are not finite; ignored");
        return;
    }
    world_->Sync();  // attachments and poses as of now
    // The sync can change what is registered, so the slot is tested again and its colliders are
    // read only afterwards.
    if (!slot_) return;
    Impl& impl = *world_->impl_;
    const Vec3 com = WorldCenterOfMass();
    Vec3 p = com;
    float best = std::numeric_limits<float>::infinity();
    for (const ColliderSlot* cs : slot_->colliders) {
        const WorldShape s = impl.ShapeOf(*cs);
        // A blast inside any collider has no meaningful nearest surface point, so the push goes
        // through the centre of mass and adds no spin. A body without colliders ends up with the
        // same point.
        if (Contains(s, center)) {
            p = com;
            break;
        }
        const Vec3 q = ClosestPoint(s, center);
        const float d = glm::length(q - center);
        if (d < best) {
            best = d;
            p = q;
        }
    }
    const float d = glm::length(p - center);
    if (radius > 0.0f && d > radius) return;
    // Falls linearly to zero at the radius: force 100, radius 10 and distance 4 give 0.6, a push
    // of 60. A radius of zero or less means no limit and full force, and an infinite radius also
    // gives 1.
    const float falloff = radius > 0.0f ? 1.0f - d / radius : 1.0f;
    // The lowered centre only tilts the push upwards; distance and falloff use the real one.
    Vec3 dir = p - (center - Vec3(0.0f, upwardsModifier, 0.0f));
    const float len = glm::length(dir);
    // With the point on top of the lowered centre there is no direction to normalise, so the push
    // goes straight up.
    dir = len > 1e-6f ? dir / len : Vec3(0.0f, 1.0f, 0.0f);
    AddForceAtPosition(dir * (force * falloff), p, mode);
}

void RigidBody::MovePosition(const Vec3& position) {
    if (!slot_ || !Usable(*this, position, "move position")) return;
    // Only records a target, so a later call replaces an earlier one instead of adding to it.
    // Position and rotation have separate flags, so either can be given alone.
    slot_->hasMovePosition = true;
    slot_->movePosition = position;
    world_->impl_->QueuePending(*slot_);
}

void RigidBody::MoveRotation(const Quat& rotation) {
    if (!slot_) return;
    slot_->hasMoveRotation = true;
    slot_->moveRotation = rotation;
    world_->impl_->QueuePending(*slot_);
}

void RigidBody::Sleep() {
    if (!slot_ || isKinematic_) return;
    slot_->rb->setLinearVelocity(btVector3(0, 0, 0));
    slot_->rb->setAngularVelocity(btVector3(0, 0, 0));
    // Velocities are cleared first so the body does not carry on with its old motion once woken.
    // Bullet ignores this state change on a body whose deactivation is disabled; such a body only
    // stops.
    slot_->rb->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    if (slot_) world_->impl_->world->Wake(*slot_->rb);
}

// Kinematic bodies rest internally when unmoved; for their owner they never sleep.
bool RigidBody::IsSleeping() const {
    // Tests the slot's kinematic flag, not the isKinematic_ setting, which can already differ
    // because edits wait for the step.
    return slot_ && !slot_->kinematic && slot_->rb->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace platform
