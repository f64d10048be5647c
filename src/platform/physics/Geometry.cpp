/*
 * Computes volume, bounds, nearest points, containment and ray hits for boxes, spheres and
 * capsules in closed form. Data passes through two steps first: Scale folds the object's scale
 * into plain dimensions, then Place adds position and rotation, and the world-space queries work
 * on that result without seeing scale again. A capsule is handled as a core segment plus a radius,
 * so its queries share the same segment helpers. The functions keep no state between calls, and
 * results depend on the arguments alone.
 */
#include "platform/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace platform::physics_detail {
namespace {

// Only ever clears `ok`, so one flag can be passed through many calls and ends up false if a
// single value was NaN or infinite.
float Finite(float v, bool& ok) {
    if (std::isfinite(v)) return v;
    ok = false;
    return 0.0f;
}

Vec3 AxisVector(int axis) {
    Vec3 a(0.0f);
    a[axis] = 1.0f;
    return a;
}

// Yields the centres of the two caps, not the tips: the ends of the capsule lie one radius beyond
// a and b. With halfSegment 0 both points coincide and the capsule acts as a sphere.
void Segment(const WorldShape& s, Vec3& a, Vec3& b) {
    const Vec3 axis = s.rotation * AxisVector(s.dims.axis);
    a = s.position - axis * s.dims.halfSegment;
    b = s.position + axis * s.dims.halfSegment;
}

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A capsule no longer than its own diameter has a zero-length core, and the division below
    // would then give NaN.
    if (len2 <= 0.0f) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Entry distance into a sphere for an origin outside it.
bool RaySphere(const Vec3& c, float r, const Vec3& o, const Vec3& d, float& t) {
    // Solves |m + t·d|² = r² for t, which needs d to be a unit vector since the t² coefficient is
    // taken as 1. With r = 1, m = (-3, 0, 0) and d = (1, 0, 0): b = -3, cc = 8, disc = 1, so t = 3
    // - 1 = 2.
    const Vec3 m = o - c;
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - r * r;
    // Outside the sphere and heading away from its centre: both roots would lie behind the origin.
    if (cc > 0.0f && b > 0.0f) return false;
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

}  // namespace

ScaledShape Scale(const ColliderShape& shape, const Vec3& lossyScale, bool* valid) {
    bool ok = true;
    const Vec3 s(std::fabs(Finite(lossyScale.x, ok)), std::fabs(Finite(lossyScale.y, ok)),
                 std::fabs(Finite(lossyScale.z, ok)));
    ScaledShape out;
    out.kind = shape.kind;
    // The offset keeps the sign of the scale, so a mirrored object moves its shape to the other
    // side, while the dimensions below use the absolute scale and stay non-negative.
    out.offset = Vec3(Finite(shape.center.x, ok), Finite(shape.center.y, ok), Finite(shape.center.z, ok)) * lossyScale;
    switch (shape.kind) {
        case ColliderShape::BOX: {
            const Vec3 size(Finite(shape.size.x, ok), Finite(shape.size.y, ok), Finite(shape.size.z, ok));
            out.halfExtents = glm::abs(size) * s * 0.5f;
            break;
        }
        case ColliderShape::SPHERE: out.radius = std::fabs(Finite(shape.radius, ok)) * std::max({s.x, s.y, s.z}); break;
        case ColliderShape::CAPSULE: {
            int axis = shape.direction;
            if (axis < 0 || axis > 2) {
                ok = false;
                axis = 1;
            }
            // The two axes across the capsule share one radius, so the larger scale wins and the
            // cross-section stays round. For direction 1, radius 0.5, height 2 and scale (2, 3,
            // 1): radius 0.5 · 2 = 1, height 2 · 3 = 6, halfSegment 3 - 1 = 2.
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            out.axis = axis;
            out.radius = std::fabs(Finite(shape.radius, ok)) * across;
            const float height = std::fabs(Finite(shape.height, ok)) * s[axis];
            // Height counts the caps too. When it is below the diameter the segment stops at zero
            // and the shape becomes a sphere of the full radius, taller than the height asked for.
            out.halfSegment = std::max(0.0f, height * 0.5f - out.radius);
            break;
        }
    }
    if (valid) *valid = ok;
    return out;
}

WorldShape Place(const ScaledShape& dims, const Vec3& objectPosition, const Quat& objectRotation) {
    // The offset is already scaled, so it is only rotated here; scaling after the rotation would
    // stretch it along the wrong axes.
    return WorldShape{dims, objectPosition + objectRotation * dims.offset, objectRotation};
}

float Volume(const ScaledShape& d) {
    constexpr float kSphere = 4.0f / 3.0f * math::PI;
    switch (d.kind) {
        case ColliderShape::BOX: return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z;
        case ColliderShape::SPHERE: return kSphere * d.radius * d.radius * d.radius;
        case ColliderShape::CAPSULE:
            return math::PI * d.radius * d.radius * 2.0f * d.halfSegment + kSphere * d.radius * d.radius * d.radius;
    }
    return 0.0f;
}

Bounds ShapeBounds(const WorldShape& s) {
    switch (s.dims.kind) {
        case ColliderShape::BOX: {
            const glm::mat3 r = glm::mat3_cast(s.rotation);
            Vec3 e(0.0f);
            // Each rotated box axis adds its absolute reach along the world axes, which gives the
            // tightest box without visiting eight corners. A cube with half extents 1 turned 45°
            // about Z reaches 0.707 + 0.707 = 1.414 in X and Y.
            for (int col = 0; col < 3; ++col) e += glm::abs(r[col]) * s.dims.halfExtents[col];
            return Bounds{s.position, e};
        }
        case ColliderShape::SPHERE: return Bounds{s.position, Vec3(s.dims.radius)};
        case ColliderShape::CAPSULE: {
            Vec3 a, b;
            Segment(s, a, b);
            return Bounds::FromMinMax(glm::min(a, b) - Vec3(s.dims.radius), glm::max(a, b) + Vec3(s.dims.radius));
        }
    }
    return Bounds{s.position, Vec3(0.0f)};
}

Vec3 ClosestPoint(const WorldShape& s, const Vec3& p) {
    switch (s.dims.kind) {
        case ColliderShape::BOX: {
            const Quat inv = glm::inverse(s.rotation);
            const Vec3 local = inv * (p - s.position);
            const Vec3 clamped = glm::clamp(local, -s.dims.halfExtents, s.dims.halfExtents);
            // Clamping changed nothing, so p is inside; returning p itself avoids the rounding of
            // a trip through local space and back.
            if (clamped == local) return p;
            return s.position + s.rotation * clamped;
        }
        case ColliderShape::SPHERE:
        case ColliderShape::CAPSULE: {
            Vec3 core = s.position;
            if (s.dims.kind == ColliderShape::CAPSULE) {
                Vec3 a, b;
                Segment(s, a, b);
                core = ClosestOnSegment(a, b, p);
            }
            const Vec3 d = p - core;
            const float len = glm::length(d);
            // Also covers p lying exactly on the core, where len is 0 and the division below would
            // fail.
            if (len <= s.dims.radius) return p;
            return core + d * (s.dims.radius / len);
        }
    }
    return p;
}

bool Contains(const WorldShape& s, const Vec3& p, float tolerance) {
    switch (s.dims.kind) {
        case ColliderShape::BOX: {
            const Vec3 local = glm::abs(glm::inverse(s.rotation) * (p - s.position));
            const Vec3 h = s.dims.halfExtents + Vec3(tolerance);
            return local.x <= h.x && local.y <= h.y && local.z <= h.z;
        }
        case ColliderShape::SPHERE: return glm::length(p - s.position) <= s.dims.radius + tolerance;
        case ColliderShape::CAPSULE: {
            Vec3 a, b;
            Segment(s, a, b);
            return glm::length(p - ClosestOnSegment(a, b, p)) <= s.dims.radius + tolerance;
        }
    }
    return false;
}

bool RayEntry(const WorldShape& s, const Vec3& origin, const Vec3& direction, float maxDistance, float& distance,
              Vec3& normal) {
    float t = 0.0f;
    switch (s.dims.kind) {
        case ColliderShape::BOX: {
            const Quat inv = glm::inverse(s.rotation);
            const Vec3 o = inv * (origin - s.position);
            const Vec3 d = inv * direction;
            const Vec3& h = s.dims.halfExtents;
            // The ray is inside the box while it is between both planes of each axis, so the
            // interval runs from the latest entry to the earliest exit. With half extents 1,
            // origin (-3, 0, 0) and direction (1, 0, 0), X gives 2 to 4, Y and Z add no bound, and
            // the hit is at 2 with normal (-1, 0, 0).
            float tNear = -INFINITY, tFar = INFINITY;
            int nearAxis = -1;
            for (int i = 0; i < 3; ++i) {
                // Parallel to this pair of planes: the ray is between them for its whole length or
                // never, and dividing by d[i] would be meaningless.
                if (std::fabs(d[i]) < 1e-12f) {
                    if (o[i] < -h[i] || o[i] > h[i]) return false;
                    continue;
                }
                float t0 = (-h[i] - o[i]) / d[i];
                float t1 = (h[i] - o[i]) / d[i];
                if (t0 > t1) std::swap(t0, t1);
                if (t0 > tNear) {
                    tNear = t0;
                    nearAxis = i;
                }
                tFar = std::min(tFar, t1);
                if (tNear > tFar) return false;
            }
            // A negative tNear means that the box is behind the origin or around it; neither
            // counts as an entry.
            if (nearAxis < 0 || tNear < 0.0f || tNear > maxDistance) return false;
            Vec3 n(0.0f);
            n[nearAxis] = d[nearAxis] > 0.0f ? -1.0f : 1.0f;
            distance = tNear;
            normal = s.rotation * n;
            return true;
        }
        case ColliderShape::SPHERE: {
            if (!RaySphere(s.position, s.dims.radius, origin, direction, t) || t > maxDistance) return false;
            distance = t;
            normal = glm::normalize(origin + direction * t - s.position);
            return true;
        }
        case ColliderShape::CAPSULE: {
            Vec3 a, b;
            Segment(s, a, b);
            float best = INFINITY;
            // The capsule is the union of its side and two end spheres; from outside, its first
            // entry is the earliest entry into any of them.
            const Vec3 ba = b - a;
            const float baba = glm::dot(ba, ba);
            if (baba > 1e-12f) {
                const Vec3 oa = origin - a;
                const float bard = glm::dot(ba, direction);
                const float baoa = glm::dot(ba, oa);
                // Quadratic for the infinite cylinder around the core, multiplied through by baba
                // so that the axis need not be normalised. qa falls to zero as the ray becomes
                // parallel to the axis; then only the end spheres can give the first hit.
                const float qa = baba - bard * bard;
                const float qb = baba * glm::dot(direction, oa) - baoa * bard;
                const float qc = baba * glm::dot(oa, oa) - baoa * baoa - s.dims.radius * s.dims.radius * baba;
                const float h = qb * qb - qa * qc;
                if (qa > 1e-12f && h >= 0.0f) {
                    const float tc = (-qb - std::sqrt(h)) / qa;
                    const float y = baoa + tc * bard;
                    // y is the hit's projection on the axis times the segment length, so 0..baba
                    // spans a to b. Hits outside that range lie on the cylinder's extension, not
                    // on the capsule.
                    if (tc >= 0.0f && y >= 0.0f && y <= baba) best = tc;
                }
            }
            if (RaySphere(a, s.dims.radius, origin, direction, t)) best = std::min(best, t);
            if (RaySphere(b, s.dims.radius, origin, direction, t)) best = std::min(best, t);
            if (!(best <= maxDistance)) return false;
            distance = best;
            const Vec3 p = origin + direction * best;
            const Vec3 n = p - ClosestOnSegment(a, b, p);
            // With radius 0 the hit lies on the core itself and has no outward direction, so the
            // normal faces back along the ray.
            normal = glm::length(n) > 0.0f ? glm::normalize(n) : -direction;
            return true;
        }
    }
    return false;
}

}  // namespace platform::physics_detail
