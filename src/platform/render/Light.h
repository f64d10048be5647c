#pragma once
// A directional light shining along its object's forward axis. The renderer uses the first
// enabled light on an active object. With shadows on, mesh and skinned-mesh renderers that
// cast shadows darken what lies behind them from the light, inside a square map fitted around
// the camera's view out to shadowDistance past the point it looks at on the ground.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;

class Light : public Component {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.75f;  // 0 = no darkening, 1 = the light is fully blocked
    float shadowDistance = 25;     // world units past the ground point at the view's centre
    int shadowResolution = 1024;   // texels along each side of the map (256..4096)
    float shadowSoftness = 1;      // filter radius in texels (0..8)

    static void Fields(FieldSink& f);
    void Awake() override;

    // The light's clip space for a shadow map seen by a camera (GL view and projection, as
    // Camera gives them): an orthographic square around the bounding sphere of the camera's
    // view from its near plane to `distance` past where its centre line meets the ground
    // (y = 0), or `distance` ahead when it does not look down. The sphere's radius is rounded
    // up to whole units and its centre snapped to whole texels, so the map does not shimmer
    // while the camera moves or turns. `direction` is where the light travels.
    static Mat4 ShadowViewProjection(const Mat4& view, const Mat4& projection, const Vec3& direction, float distance,
                                     int resolution);
};

}  // namespace platform
