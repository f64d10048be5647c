#pragma once
// Scene-wide lighting and fog: a hemisphere of ambient light (the sky's colour on faces that
// look up, the ground's on faces that look down, blended between) and an optional linear
// distance fog towards a colour. With fog on, the sky behind the scene fades from the camera's
// background colour overhead to the fog colour at the horizon, so the ground seems to reach
// it. With a far ground, the world gets a flat, lit, fogged floor under the camera out to the
// horizon, whatever the stage placed, so the sky never shows below it: with fog the
// background pass draws it (no shadows, no extra pixels), without fog an ordinary plane
// reaching FarGroundExtent() does. The renderer uses the newest enabled one on an active object;
// without any, Defaults() applies.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;

class RenderSettings : public Component {
public:
    Color ambientLight{0.38f, 0.40f, 0.45f, 1};        // the sky's ambient: what an upward face receives
    Color ambientGroundColor{0.21f, 0.20f, 0.19f, 1};  // the ground's: what a downward face receives
    bool fog = false;
    Color fogColor{0.6f, 0.7f, 0.8f, 1};
    float fogStartDistance = 30;  // world units from the camera
    float fogEndDistance = 150;
    bool farGround = false;                        // draw the ground plane to the horizon
    Color farGroundColor{0.42f, 0.55f, 0.32f, 1};  // its surface colour, lit like any mesh
    float farGroundHeight = -0.03f;                // world y of the plane; just under stage ground

    // Half the side of the far ground's square (world units): past the fog's end, where the
    // sky below the horizon already shows the fog's colour, so its edge never shows.
    float FarGroundExtent() const;

    static void Fields(FieldSink& f);
    // The settings in effect: the first active one, or nullptr.
    static const RenderSettings* Active();
    static const RenderSettings& Defaults();
    void Awake() override;
};

}  // namespace platform
