#pragma once
// A sphere collider. Under a non-uniform scale the largest axis scales the radius.
#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider : public Collider {
public:
    // Local units, before the scale (default 0.5).
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    ColliderShape Shape() const override;
    static void Fields(FieldSink& f);

private:
    float radius_ = 0.5f;
};

}  // namespace platform
