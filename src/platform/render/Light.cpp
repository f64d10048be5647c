#include "platform/render/Light.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/RenderSystem.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void Light::Fields(FieldSink& f) {
    f("color", &Light::color);
    f("intensity", &Light::intensity);
    f("shadows", &Light::shadows);
    f("shadowStrength", &Light::shadowStrength);
    f("shadowDistance", &Light::shadowDistance);
    f("shadowResolution", &Light::shadowResolution);
    f("shadowSoftness", &Light::shadowSoftness);
}

Mat4 Light::ShadowViewProjection(const Mat4& view, const Mat4& projection, const Vec3& direction, float distance,
                                 int resolution) {
    // The camera's frustum from its GL projection: near, far, the half extents per unit of
    // depth, and its pose in the world.
    const float p22 = projection[2][2], p32 = projection[3][2];
    const float nearDepth = std::max(p32 / (p22 - 1), 1e-3f);
    const float farDepth = std::max(p32 / (p22 + 1), nearDepth + 1e-3f);
    const float tanY = 1 / std::max(projection[1][1], 1e-6f), tanX = 1 / std::max(projection[0][0], 1e-6f);
    const Mat4 pose = glm::inverse(view);
    const Vec3 eye(pose[3]);
    const Vec3 forward = glm::normalize(Vec3(pose * Vec4(0, 0, -1, 0)));

    float focus = 0;
    if (forward.y < -1e-3f && eye.y > 0) focus = std::min(-eye.y / forward.y, farDepth);
    const float n = nearDepth, f = std::clamp(focus + std::max(distance, 1.0f), n + 1e-3f, farDepth);
    // The smallest sphere around the slice's eight corners has its centre on the axis where
    // the near and the far corners are equally far away.
    const float spread = std::sqrt(tanX * tanX + tanY * tanY);
    const float hn = n * spread, hf = f * spread;
    const float c = std::clamp((f * f + hf * hf - n * n - hn * hn) / (2 * (f - n)), n, f);
    float radius = std::max(std::sqrt((f - c) * (f - c) + hf * hf), std::sqrt((c - n) * (c - n) + hn * hn));
    radius = std::ceil(radius);
    const Vec3 centre = eye + forward * c;

    // Rows right, up, forward of a rotation that looks along the light.
    const Vec3 ahead = glm::length(direction) > 1e-6f ? glm::normalize(direction) : Vec3(0, -1, 0);
    const Vec3 worldUp = std::abs(ahead.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Vec3 right = glm::normalize(glm::cross(worldUp, ahead));
    const Vec3 up = glm::cross(ahead, right);
    Mat4 rotation(1.0f);
    for (int i = 0; i < 3; ++i) {
        rotation[i][0] = right[i];
        rotation[i][1] = up[i];
        rotation[i][2] = ahead[i];
    }
    Vec3 at(rotation * Vec4(centre, 1));
    const float texel = 2 * radius / static_cast<float>(std::max(resolution, 1));
    at.x = std::round(at.x / texel) * texel;
    at.y = std::round(at.y / texel) * texel;
    // Flipping z keeps the handedness of the camera's view, so both passes wind alike.
    const Mat4 flip = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
    const Mat4 lightView = flip * glm::translate(Mat4(1.0f), -at) * rotation;
    // Casters up to this far above the area towards the light still reach it.
    constexpr float kCasterReach = 40;
    return glm::ortho(-radius, radius, -radius, radius, -(radius + kCasterReach), radius) * lightView;
}

void Light::Awake() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Add(this);
}

}  // namespace platform
