/*
 * Answers geometric questions about a collider from its settings and transform, and passes changes
 * on to the physics world. Bounds and nearest points are rebuilt from the current transform on
 * each call, without the world's stored state. The setters store first and then notify, and
 * enabling registers the collider with the world that is current at that moment.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/Geometry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {
physics_detail::WorldShape CurrentShape(const Collider& c) {
    const Transform& t = c.GetTransform();
    // Scaling comes first because the centre offset is scaled along the object's own axes, before
    // rotation.
    return physics_detail::Place(physics_detail::Scale(c.Shape(), t.LossyScale()), t.Position(), t.Rotation());
}
}  // namespace

void Collider::Fields(FieldSink& f) {
    f("isTrigger", &Collider::isTrigger_);
    f("center", &Collider::center_);
    f("material", &Collider::material_);
}

void Collider::SetIsTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    Edited();
}

void Collider::SetCenter(const Vec3& center) {
    if (center == center_) return;
    center_ = center;
    Edited();
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
    if (material == material_) return;
    material_ = material;
    Edited();
}

void Collider::Edited() {
    // Without a slot the new value just stays in the field.
    if (slot_ && world_) world_->Edited(*this);
}

void PhysicsMaterial::Fields(FieldSink& f) {
    f("friction", &PhysicsMaterial::friction);
    f("bounciness", &PhysicsMaterial::bounciness);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        world_ = w;
        w->Add(*this);
    }
}

void Collider::OnDisable() {
    // Uses the world remembered at enable, since another may be current by now.
    if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Remove(*this);
}

Bounds Collider::GetBounds() const { return physics_detail::ShapeBounds(CurrentShape(*this)); }

Vec3 Collider::ClosestPointOnBounds(const Vec3& p) const { return GetBounds().ClosestPoint(p); }

Vec3 Collider::ClosestPoint(const Vec3& p) const { return physics_detail::ClosestPoint(CurrentShape(*this), p); }

RigidBody* Collider::AttachedRigidbody() const {
    // Starts at the collider's own object, so a body there wins over one on a parent; disabled
    // bodies are passed over.
    for (const SceneObject* o = &GetSceneObject(); o; o = o->Parent())
        for (RigidBody* r : o->GetComponents<RigidBody>())
            if (r->IsActiveAndEnabled()) return r;
    return nullptr;
}

}  // namespace platform
