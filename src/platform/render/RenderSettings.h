#pragma once
// Scene-wide lighting and fog: the ambient colour every surface receives and an optional
// linear distance fog towards a colour. The renderer uses the first enabled one on an active
// object; without any, Defaults() applies.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;

class RenderSettings : public Component {
public:
    Color ambientLight{0.38f, 0.40f, 0.45f, 1};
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
