/*
 * Describes the box to the physics code as a plain shape and reports changes of its size.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::BOX;
    s.center = Center();
    s.size = size_;
    return s;
}

// An equal size returns early, so Edited() runs just for a real change.
void BoxCollider::SetSize(const Vec3& size) {
    if (size == size_) return;
    size_ = size;
    Edited();
}

void BoxCollider::Fields(FieldSink& f) {
    Collider::Fields(f);
    f("size", &BoxCollider::size_);
}

}  // namespace platform
