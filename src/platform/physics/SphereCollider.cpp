#include "platform/physics/SphereCollider.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::SPHERE;
    s.center = center;
    s.radius = radius;
    return s;
}

void SphereCollider::Fields(FieldSink& f) {
    Collider::Fields(f);
    f("radius", &SphereCollider::radius);
}

}  // namespace platform
