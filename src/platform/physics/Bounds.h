#pragma once
// An axis-aligned box in world space, as colliders report their extent.
#include "platform/math/Math.h"

namespace platform {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half the size on each axis, never negative

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    bool Contains(const Vec3& p) const;
    // The point of the box nearest to p: p clamped to [Min, Max] per axis.
    Vec3 ClosestPoint(const Vec3& p) const;
    static Bounds FromMinMax(const Vec3& min, const Vec3& max);
};

}  // namespace platform
