/*
 * Describes a sphere by its local centre and unscaled radius, and reports a changed radius through
 * Edited so that the physics world reads the shape again.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::SPHERE;
    s.center = Center();
    s.radius = radius_;
    return s;
}

void SphereCollider::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    Edited();
}

void SphereCollider::Fields(FieldSink& f) {
    Collider::Fields(f);
    f("radius", &SphereCollider::radius_);
}

}  // namespace platform
