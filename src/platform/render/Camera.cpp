/*
 * Turns a camera's transform, lens settings and the current screen size into matrices, and carries
 * points between the world and pixels. The matrices are built afresh on each call, so a moved
 * transform or resized screen shows at once. World to screen goes through the view and projection
 * matrices; the way back rebuilds the direction from the field of view, so both must clamp that
 * angle alike. Main finds only cameras that Awake has added to the render system.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/device/Screen.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

void Camera::Fields(FieldSink& f) {
    f("fieldOfView", &Camera::fieldOfView);
    f("nearClipPlane", &Camera::nearClipPlane);
    f("farClipPlane", &Camera::farClipPlane);
    f("backgroundColor", &Camera::backgroundColor);
}

void Camera::Awake() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Add(this);
}

Camera* Camera::Main() {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) return nullptr;
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : rs->Cameras()) {
        Camera* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        // A tagged camera wins wherever it stands in the list; the first usable one is only the
        // fallback.
        if (c->GetSceneObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

int Camera::PixelWidth() const { return Screen::Width(); }
int Camera::PixelHeight() const { return Screen::Height(); }
float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(1, PixelHeight()));
}

Mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    const Mat4 pose = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(pose);
}

Mat4 Camera::ViewMatrix() const { return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * WorldToCameraMatrix(); }

Mat4 Camera::ProjectionMatrix() const {
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Equal planes would make the projection divide by zero; near 0.3 with far 0.1 gives far
    // 0.3003.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
    return glm::perspective(fov * math::DEG2RAD, Aspect(), nearPlane, farPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec4 eye = WorldToCameraMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = ProjectionMatrix() * ViewMatrix() * Vec4(world, 1.0f);
    // w is zero for points level with the eye, where the division has no result.
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const float nx = clip.x / w, ny = clip.y / w;
    return {(nx + 1) * 0.5f * static_cast<float>(PixelWidth()), (ny + 1) * 0.5f * static_cast<float>(PixelHeight()),
            eye.z};
}

namespace {
// The camera-space direction (z = 1) through a pixel.
Vec3 EyeDirection(const Camera& c, const Vec2& screen) {
    const float nx = screen.x / static_cast<float>(std::max(1, c.PixelWidth())) * 2 - 1;
    const float ny = screen.y / static_cast<float>(std::max(1, c.PixelHeight())) * 2 - 1;
    const float tanHalf = std::tan(std::clamp(c.fieldOfView, 1e-3f, 179.0f) * math::DEG2RAD * 0.5f);
    // With 60 degrees on 1920 x 1080, the top right corner gives about (1.026, 0.577, 1).
    return {nx * tanHalf * c.Aspect(), ny * tanHalf, 1.0f};
}
}  // namespace

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    // The direction has z = 1, so scaling it by screen.z gives a depth along forward, not a length
    // along the ray.
    const Vec3 eye = EyeDirection(*this, Vec2(screen)) * screen.z;
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * eye;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    const Vec3 eye = EyeDirection(*this, screen);
    const Transform& t = GetTransform();
    Ray r;
    r.direction = glm::normalize(t.Rotation() * eye);
    // Needs the direction before it is normalised: with z = 1 the product lies on the near plane.
    r.origin = t.Position() + t.Rotation() * (eye * nearClipPlane);
    return r;
}

}  // namespace platform
