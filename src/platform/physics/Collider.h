#pragma once
// Base of the collider components: a shape on a scene object that takes part in contacts,
// triggers and queries. A collider belongs to the nearest enabled RigidBody on its object or
// an ancestor (colliders on child objects join that body as a compound); without one it is
// static. The shape itself comes from BoxCollider, SphereCollider or CapsuleCollider.
//
// Settings change through their setters, which tell the world; the change takes effect at the
// next physics step (a query sees a moved transform, a new or removed collider at once, edits
// only after the step). A collider whose settings and transform did not change costs the step
// nothing.

#include "platform/math/Math.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;
class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct ColliderSlot;
struct Impl;
}  // namespace physics_detail

// A collider's shape in its object's local space, before the transform's scale.
struct ColliderShape {
    enum Kind { BOX, SPHERE, CAPSULE };
    Kind kind = BOX;
    Vec3 center{0.0f};
    Vec3 size{1.0f};      // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule, end to end
    int direction = 1;    // capsule axis: 0 = X, 1 = Y, 2 = Z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    // Overlaps only, no contact response (default false).
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);
    // Shape centre in the object's local space (default the origin).
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);
    // The surface. A body takes the material of its first solid collider (in the order they
    // were enabled); a trigger's is not used.
    const PhysicsMaterial& Material() const { return material_; }
    void SetMaterial(const PhysicsMaterial& material);

    // World axis-aligned box around the shape at the transform's current placement.
    Bounds GetBounds() const;
    // The bounds' point nearest to p (p itself when inside the bounds).
    Vec3 ClosestPointOnBounds(const Vec3& p) const;
    // The shape's point nearest to p (p itself when inside the shape).
    Vec3 ClosestPoint(const Vec3& p) const;
    // The body this collider moves with, or nullptr for a static collider.
    RigidBody* AttachedRigidbody() const;

    Collider() { systemRole_ = ROLE_COLLIDER; }

    virtual ColliderShape Shape() const = 0;

    static void Fields(FieldSink& f);
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Tells the world that a setting changed; the shape's setters call it too.
    void Edited();

private:
    friend class PhysicsWorld;
    friend struct physics_detail::Impl;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderSlot* slot_ = nullptr;
    bool isTrigger_ = false;
    Vec3 center_{0.0f};
    PhysicsMaterial material_;
};

}  // namespace platform
