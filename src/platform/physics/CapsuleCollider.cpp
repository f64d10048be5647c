/*
 * Describes the capsule to the physics code as a plain shape in local units; each setter stores
 * its value and reports the edit, unless nothing changed.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/scene/FieldCodec.h"

namespace platform {

// The values go out as stored; a height below twice the radius is not adjusted here.
ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::CAPSULE;
    s.center = Center();
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

void CapsuleCollider::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    Edited();
}

void CapsuleCollider::SetHeight(float height) {
    if (height == height_) return;
    height_ = height;
    Edited();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis == direction_) return;
    direction_ = axis;
    Edited();
}

// The base class lists its own fields first.
void CapsuleCollider::Fields(FieldSink& f) {
    Collider::Fields(f);
    f("radius", &CapsuleCollider::radius_);
    f("height", &CapsuleCollider::height_);
    f("direction", &CapsuleCollider::direction_);
}

}  // namespace platform
