#pragma once
// A perspective view from its object's transform: looks along the transform's forward (+Z)
// with its up (+Y). Main() is the camera the renderer draws with. Screen helpers work in
// pixels of the current Screen size, origin bottom-left, y up (the same as Input).
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    static void Fields(FieldSink& f);

    // The first enabled camera on an active object tagged "MainCamera", else the first
    // enabled camera at all, else nullptr.
    static Camera* Main();

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // World to the camera's own space (x right, y up, z forward; left-handed like the world).
    Mat4 WorldToCameraMatrix() const;
    // The same with z flipped: the right-handed eye space that GL projection expects. This
    // and ProjectionMatrix are the only places where the handedness changes.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // x, y in pixels; z = distance in front of the camera along its forward axis (negative
    // behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // (x, y) pixels and z = distance in front of the camera to a world point.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // From the near plane through the pixel.
    Ray ScreenPointToRay(const Vec2& screen) const;

    void Awake() override;
};

}  // namespace platform
