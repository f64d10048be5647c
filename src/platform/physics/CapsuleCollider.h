#pragma once
// A capsule collider: a segment along one local axis with hemispherical ends. `height` is end
// to end; a height below twice the radius gives a sphere.
#include "platform/physics/Collider.h"

namespace platform {

class CapsuleCollider : public Collider {
public:
    // Local units, before the scale (defaults 0.5 and 2).
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    // The axis: 0 = X, 1 = Y (default), 2 = Z.
    int Direction() const { return direction_; }
    void SetDirection(int axis);

    ColliderShape Shape() const override;
    static void Fields(FieldSink& f);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace platform
