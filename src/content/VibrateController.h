#pragma once
// The one place that makes the device vibrate, and only while the player allows it.
#include <cstdint>

#include "platform/scene/Component.h"

class VibrateController : public platform::Component {
public:
    void Vib(int ms);
    void DoVibrate(int64_t ms);
};
