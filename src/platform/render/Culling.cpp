/*
 * Builds world-space boxes and convex volumes made of inward-facing planes, then tests one against
 * the other. FromClip reads the planes straight out of a matrix, while ShadowReach rebuilds the
 * view's corners and derives the planes from them. Both go through CullVolume::Add, which
 * normalises each plane before Overlaps uses it. A plane left out only makes a volume larger, so
 * omissions cost drawing work but never lose a visible object.
 */
#include "platform/render/Culling.h"

#include <algorithm>
#include <cmath>

namespace platform {

void BoundingBox::Add(const BoundingBox& other) {
    if (other.empty) return;
    // An empty box still holds zeros, so merging with it would pull the world origin in.
    if (empty) {
        *this = other;
        return;
    }
    min = glm::min(min, other.min);
    max = glm::max(max, other.max);
}

BoundingBox BoundingBox::Around(const Vec3& lo, const Vec3& hi, const Mat4& placement) {
    const Vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    const Vec3 at(placement * Vec4(centre, 1.0f));
    Vec3 reach(0.0f);
    // Each column adds its absolute value times the half size, which covers all eight corners
    // without visiting them. A cube of half size 1 turned 45 degrees about z reaches 0.707 + 0.707
    // = 1.414 along x.
    for (int axis = 0; axis < 3; ++axis) reach += glm::abs(Vec3(placement[axis])) * half[axis];
    return {at - reach, at + reach, false};
}

BoundingBox BoundingBox::Grown(float margin) const {
    if (empty) return *this;
    return {min - Vec3(margin), max + Vec3(margin), false};
}

float BoundingBox::DistanceTo(const Vec3& point) const {
    // Per axis, at most one difference is positive. For a box 0..1 and the point (4, 5, 0.5) this
    // is (3, 4, 0), so the distance is 5.
    const Vec3 outside = glm::max(glm::max(min - point, point - max), Vec3(0.0f));
    return glm::length(outside);
}

void CullVolume::Add(const Vec3& normal, float offset) {
    // The negated comparison also rejects a NaN length. The 18 slots hold the largest case,
    // ShadowReach's 6 faces and 12 edges.
    const float length = glm::length(normal);
    // A degenerate plane (an edge along the light) bounds nothing; leaving it out only keeps more.
    if (!(length > 1e-9f) || count_ >= static_cast<int>(planes_.size())) return;
    planes_[static_cast<size_t>(count_++)] = {normal / length, offset / length};
}

CullVolume CullVolume::FromClip(const Mat4& m) {
    CullVolume v;
    // glm indexes by column first, so rows are gathered across columns. Clip space keeps -w <= x
    // <= w, which makes row3 + row0 and row3 - row0 the two planes along x; y and z follow alike.
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]), row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]), row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    for (const Vec4& p : {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2})
        v.Add(Vec3(p), p.w);
    return v;
}

CullVolume CullVolume::ShadowReach(const Mat4& view, const Mat4& projection, float reachDepth,
                                   const Vec3& lightTravel) {
    // The cut frustum's corners: bit 0 picks the side along x, bit 1 along y, bit 2 near or far.
    const float p22 = projection[2][2], p32 = projection[3][2];
    // Solves a perspective matrix for its planes: near 1 and far 3 give p22 = -2 and p32 = -3,
    // hence -3 / -3 = 1 and, below, -3 / -1 = 3.
    const float nearDepth = std::max(p32 / (p22 - 1), 1e-3f);
    const float farDepth = std::clamp(reachDepth, nearDepth + 1e-3f, std::max(p32 / (p22 + 1), nearDepth + 1e-3f));
    const float tanY = 1 / std::max(projection[1][1], 1e-6f), tanX = 1 / std::max(projection[0][0], 1e-6f);
    const Mat4 pose = glm::inverse(view);
    const Vec3 eye(pose[3]), right(pose[0]), up(pose[1]), forward(-Vec3(pose[2]));
    std::array<Vec3, 8> corner{};
    Vec3 centroid(0.0f);
    for (int i = 0; i < 8; ++i) {
        const float depth = i & 4 ? farDepth : nearDepth;
        corner[static_cast<size_t>(i)] = eye + forward * depth + right * (depth * tanX * (i & 1 ? 1.0f : -1.0f)) +
                                         up * (depth * tanY * (i & 2 ? 1.0f : -1.0f));
        centroid += corner[static_cast<size_t>(i)] / 8.0f;
    }
    // Face 2 * axis + side holds the corners whose bit `axis` equals `side`.
    std::array<Vec3, 6> normal{};
    std::array<bool, 6> kept{};
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2, side = face % 2;
        const int a = side << axis, b = a | (1 << ((axis + 1) % 3)), c = a | (1 << ((axis + 2) % 3));
        Vec3 n = glm::cross(corner[static_cast<size_t>(b)] - corner[static_cast<size_t>(a)],
                            corner[static_cast<size_t>(c)] - corner[static_cast<size_t>(a)]);
        // The winding differs from face to face, so the centroid decides which way is inside.
        if (glm::dot(n, centroid - corner[static_cast<size_t>(a)]) < 0) n = -n;
        normal[static_cast<size_t>(face)] = n;
        // Moving towards the light never leaves a face the light enters through.
        kept[static_cast<size_t>(face)] = glm::dot(n, lightTravel) <= 0;
    }
    CullVolume v;
    for (int face = 0; face < 6; ++face) {
        if (!kept[static_cast<size_t>(face)]) continue;
        const int axis = face / 2, side = face % 2;
        const Vec3& n = normal[static_cast<size_t>(face)];
        v.Add(n, -glm::dot(n, corner[static_cast<size_t>(side << axis)]));
    }
    // Where a kept face meets a dropped one, the plane through that edge along the light.
    for (int i = 0; i < 8; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            // Only corners with this bit clear pass, so each of the 12 edges is handled once.
            const int j = i | (1 << axis);
            if (j == i) continue;
            // The two faces that share the edge: for i = 4 along x they are 2 (low y) and 5 (far).
            const int f1 = 2 * ((axis + 1) % 3) + ((i >> ((axis + 1) % 3)) & 1);
            const int f2 = 2 * ((axis + 2) % 3) + ((i >> ((axis + 2) % 3)) & 1);
            if (kept[static_cast<size_t>(f1)] == kept[static_cast<size_t>(f2)]) continue;
            const Vec3 a = corner[static_cast<size_t>(i)], b = corner[static_cast<size_t>(j)];
            Vec3 n = glm::cross(b - a, lightTravel);
            if (glm::dot(n, centroid - a) < 0) n = -n;
            v.Add(n, -glm::dot(n, a));
        }
    }
    return v;
}

bool CullVolume::Overlaps(const BoundingBox& box) const {
    if (box.empty) return false;
    const Vec3 centre = (box.min + box.max) * 0.5f, half = (box.max - box.min) * 0.5f;
    for (int i = 0; i < count_; ++i) {
        const Plane& p = planes_[static_cast<size_t>(i)];
        // The second dot product is the box's reach along the normal, so the sum is negative only
        // when the whole box is outside. Against x >= 0, a box from -3 to -1 gives -2 + 1 = -1 and
        // is dropped; one from -3 to 1 gives -1 + 2 = 1 and stays.
        if (glm::dot(p.normal, centre) + p.offset + glm::dot(glm::abs(p.normal), half) < 0) return false;
    }
    return true;
}

}  // namespace platform
