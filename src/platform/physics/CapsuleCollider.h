#pragma once
// A capsule collider: a segment along one local axis with hemispherical ends. `height` is end
// to end; a height below twice the radius gives a sphere.
#include "platform/physics/Collider.h"

namespace platform {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 = X, 1 = Y, 2 = Z

    ColliderShape Shape() const override;
    static void Fields(FieldSink& f);
};

}  // namespace platform
