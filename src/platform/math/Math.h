#pragma once
// Vectors, quaternions and the engine's angle conventions. Left-handed, Y up, Z forward,
// X right; Euler angles in degrees, applied roll (Z), then pitch (X), then yaw (Y).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color Lerp(const Color& a, const Color& b, float t);
};

namespace math {

constexpr float PI = 3.14159265358979323846f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;

// Euler(x, y, z) = Qy(y) * Qx(x) * Qz(z).
Quat Euler(const Vec3& degrees);
// Each component wrapped into [0, 360); pitch lies in [0, 90] or [270, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+Z) points along `forward`, with `up` as the up hint. A zero
// forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat Slerp(const Quat& a, const Quat& b, float t);

float Repeat(float x, float length);
float DeltaAngle(float from, float to);
float LerpAngle(float a, float b, float t);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
int CeilToInt(float v);
int RoundToInt(float v);
float Angle(const Vec3& a, const Vec3& b);  // degrees, 0..180
bool Approximately(float a, float b);

Vec3 Forward(const Quat& q);
Vec3 Right(const Quat& q);
Vec3 Up(const Quat& q);

}  // namespace math
}  // namespace platform
