#include "platform/physics/BoxCollider.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::BOX;
    s.center = center;
    s.size = size;
    return s;
}

void BoxCollider::Fields(FieldSink& f) {
    Collider::Fields(f);
    f("size", &BoxCollider::size);
}

}  // namespace platform
