#pragma once
// A directional light shining along its object's forward axis. The renderer uses the first
// enabled light on an active object; shadows are not drawn.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;

class Light : public Component {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;

    static void Fields(FieldSink& f);
    void Awake() override;
};

}  // namespace platform
