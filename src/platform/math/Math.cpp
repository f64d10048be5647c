/*
 * Implements the rotation, angle and scalar helpers as stateless functions on top of glm. Angles
 * are taken and returned in degrees and converted around the trigonometry. Euler and ToEuler share
 * one axis order, so a change to one must be matched in the other.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

namespace platform {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    // Unlike math::Lerp, t is not clamped: from 0.2 to 0.6 at t = 1.5 gives 0.8.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

// The axis may have any length except zero, which cannot be normalized.
Quat AngleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * DEG2RAD, glm::normalize(axis)); }

Quat Euler(const Vec3& d) { return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1}); }

static float Wrap360(float deg) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Values a hair below zero round to 360 after the addition above.
    if (std::fabs(r - 360.0f) < 1e-4f) r = 0.0f;
    return r;
}

Vec3 ToEuler(const Quat& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Rounding can push the sine just past 1, where asin would return NaN.
    float pitch = std::asin(std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f));
    float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    return {Wrap360(pitch * RAD2DEG), Wrap360(yaw * RAD2DEG), Wrap360(roll * RAD2DEG)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 z = glm::normalize(forward);
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Forward parallel to up: any perpendicular right axis will do.
        x = glm::cross(Vec3(0, 0, 1), z);
        // Reached when forward itself lies along Z, for example with up also (0, 0, 1).
        if (glm::length(x) < 1e-6f) x = glm::cross(Vec3(1, 0, 0), z);
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign takes the shorter arc.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

// floor handles negatives: Repeat(-30, 360) is 330. length must be positive.
float Repeat(float x, float length) { return std::clamp(x - std::floor(x / length) * length, 0.0f, length); }

float DeltaAngle(float from, float to) {
    // From 350 to 10 gives 20; from 10 to 350 gives 340, then -20.
    float d = Repeat(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + d * Clamp01(t);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

float Angle(const Vec3& a, const Vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-15f || lb < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * RAD2DEG;
}

bool Approximately(float a, float b) {
    // The tolerance is relative above magnitude 1 (about 0.001 at 1000) and a fixed 1e-6 below it.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

Vec3 Forward(const Quat& q) { return q * Vec3(0, 0, 1); }
Vec3 Right(const Quat& q) { return q * Vec3(1, 0, 0); }
Vec3 Up(const Quat& q) { return q * Vec3(0, 1, 0); }

}  // namespace math
}  // namespace platform
