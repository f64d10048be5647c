#pragma once
// The tests the renderer makes before it draws: boxes in world space against the camera's view
// and against the space from which a caster can shadow that view. Every test is conservative:
// it may keep a box that turns out to draw nothing, never drop one that draws something.
#include <array>

#include "platform/math/Math.h"

namespace platform {

// An axis-aligned box (in world space unless said otherwise); empty until something is added.
struct BoundingBox {
    Vec3 min{0.0f}, max{0.0f};
    bool empty = true;

    void Add(const BoundingBox& other);
    // The box around `lo`..`hi` (a local box) placed by `placement`.
    static BoundingBox Around(const Vec3& lo, const Vec3& hi, const Mat4& placement);
    // Grown by `margin` world units on every side.
    BoundingBox Grown(float margin) const;
    // From `point` to the nearest point of the box (0 inside).
    float DistanceTo(const Vec3& point) const;
};

// A convex volume as the planes that bound it; a box is kept unless it lies wholly outside one
// of them.
class CullVolume {
public:
    // The clip volume of a GL view-projection (perspective or orthographic).
    static CullVolume FromClip(const Mat4& clipFromWorld);
    // The space from which something casts a shadow, along the light's direction `lightTravel`,
    // onto the part of the camera's view (GL view and projection) nearer than `reachDepth`: the
    // view's frustum cut there, stretched without end towards the light.
    static CullVolume ShadowReach(const Mat4& view, const Mat4& projection, float reachDepth, const Vec3& lightTravel);

    bool Overlaps(const BoundingBox& box) const;

private:
    struct Plane {
        Vec3 normal{0.0f};  // unit, pointing inside
        float offset = 0;   // inside where dot(normal, p) + offset >= 0
    };
    void Add(const Vec3& normal, float offset);
    std::array<Plane, 18> planes_{};
    int count_ = 0;
};

}  // namespace platform
