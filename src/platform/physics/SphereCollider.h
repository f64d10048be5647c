#pragma once
// A sphere collider. Under a non-uniform scale the largest axis scales the radius.
#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderShape Shape() const override;
    static void Fields(FieldSink& f);
};

}  // namespace platform
