#pragma once
// Scene-wide lighting and fog: a hemisphere of ambient light (the sky's colour on faces that
// look up, the ground's on faces that look down, blended between) and an optional linear
// distance fog towards a colour. With fog on, the sky behind the scene fades from the camera's
// background colour overhead to the fog colour at the horizon, so the ground seems to reach
// it. The renderer uses the first enabled one on an active object; without any, Defaults()
// applies.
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

    static void Fields(FieldSink& f);
    // The settings in effect: the first active one, or nullptr.
    static const RenderSettings* Active();
    static const RenderSettings& Defaults();
    void Awake() override;
};

}  // namespace platform
