#pragma once
// A box collider: an oriented box of `size` around the collider's centre.
#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};  // full edge lengths in local space

    ColliderShape Shape() const override;
    static void Fields(FieldSink& f);
};

}  // namespace platform
