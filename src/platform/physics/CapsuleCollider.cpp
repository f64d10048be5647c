#include "platform/physics/CapsuleCollider.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::CAPSULE;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

void CapsuleCollider::Fields(FieldSink& f) {
    Collider::Fields(f);
    f("radius", &CapsuleCollider::radius);
    f("height", &CapsuleCollider::height);
    f("direction", &CapsuleCollider::direction);
}

}  // namespace platform
