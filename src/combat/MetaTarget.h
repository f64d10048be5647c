#pragma once
// The aim window's stage object: opening it slides the object, lets the character fire and
// switches the laser on; closing it does the reverse.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class FieldSink;
}

class MetaTarget : public platform::Component {
public:
    platform::Vec3 targetMove{0.0f};  // local position to slide to
    float duration = 1;               // seconds of the slide

    static void Fields(platform::FieldSink& f);
    void StartAnim();
    void StopAnim();
};
