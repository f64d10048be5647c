#pragma once
// The engine clock as game code sees it. Static accessors read the current engine; inside a
// physics step DeltaTime() is the step length.
#include <cstdint>

namespace platform {

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    // Negative values are ignored; takes effect from the next frame.
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    // Game seconds per physics step; clamped to at least 0.0001.
    static void SetFixedDeltaTime(float seconds);
    static double GameTime();      // scaled seconds since start
    static double RealTime();      // real seconds since start
    static uint64_t FrameCount();
    static uint64_t FixedStepCount();
    static bool InFixedStep();
    static float MaximumDeltaTime();
};

}  // namespace platform
