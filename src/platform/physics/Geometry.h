#pragma once
// Exact geometry of the three collider shapes in world space: bounds, nearest points, ray
// entry. Internal to the physics module; queries use it instead of Bullet's margin-rounded
// narrow phase so that hits land on the real surfaces.
#include "platform/math/Math.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/Collider.h"

namespace platform::physics_detail {

// A collider shape with the transform's scale applied, still relative to its object.
struct ScaledShape {
    ColliderShape::Kind kind = ColliderShape::BOX;
    Vec3 offset{0.0f};       // centre in the object's rotated frame, world units
    Vec3 halfExtents{0.0f};  // box
    float radius = 0;        // sphere, capsule
    float halfSegment = 0;   // capsule: half the distance between the cap centres
    int axis = 1;            // capsule
};

struct WorldShape {
    ScaledShape dims;
    Vec3 position{0.0f};  // shape centre
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Applies |lossyScale|; `valid` turns false (and the values are made finite) for NaN or
// infinite input and for a capsule direction outside 0..2.
ScaledShape Scale(const ColliderShape& shape, const Vec3& lossyScale, bool* valid = nullptr);
WorldShape Place(const ScaledShape& dims, const Vec3& objectPosition, const Quat& objectRotation);
float Volume(const ScaledShape& dims);

Bounds ShapeBounds(const WorldShape& s);
// The shape's point nearest to p; p itself when p is inside or on the surface.
Vec3 ClosestPoint(const WorldShape& s, const Vec3& p);
bool Contains(const WorldShape& s, const Vec3& p, float tolerance = 1e-5f);
// First entry of the ray (unit direction) into the shape within maxDistance. The origin must
// be outside the shape.
bool RayEntry(const WorldShape& s, const Vec3& origin, const Vec3& direction, float maxDistance, float& distance,
              Vec3& normal);

}  // namespace platform::physics_detail
