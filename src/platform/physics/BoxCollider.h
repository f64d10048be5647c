#pragma once
// A box collider: an oriented box of `size` around the collider's centre.
#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider : public Collider {
public:
    // Full edge lengths in local space (default 1 × 1 × 1).
    const Vec3& Size() const { return size_; }
    void SetSize(const Vec3& size);

    ColliderShape Shape() const override;
    static void Fields(FieldSink& f);

private:
    Vec3 size_{1.0f};
};

}  // namespace platform
