#pragma once
// Turns its object at a steady rate in scaled time; gives the demo start scene some motion.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class FieldSink;
}

class Spinner : public platform::Component {
public:
    platform::Vec3 degreesPerSecond{0, 45, 0};  // Euler degrees per second, local axes

    static void Fields(platform::FieldSink& f);
    void Update() override;
};
