/*
 * Answers point queries on a box kept as centre and half size, and builds one from its corners.
 */
#include "platform/physics/Bounds.h"

namespace platform {

// Points exactly on a face count as inside.
bool Bounds::Contains(const Vec3& p) const {
    const Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Vec3 Bounds::ClosestPoint(const Vec3& p) const { return glm::clamp(p, Min(), Max()); }

Bounds Bounds::FromMinMax(const Vec3& min, const Vec3& max) { return Bounds{(min + max) * 0.5f, (max - min) * 0.5f}; }

}  // namespace platform
