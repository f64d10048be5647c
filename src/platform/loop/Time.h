#pragma once
// The engine clock as game code sees it. Static accessors read the current engine; inside a
// physics step DeltaTime() is the step length, GameTime() the step's time and
// UnscaledDeltaTime() the step length divided by the time scale.
#include <cstdint>

namespace platform {

class Time {
public:
    // Game seconds per physics step at time scale 1: the game scales it with the time scale so
    // that physics runs 50 steps per real second.
    static constexpr float PHYSICS_STEP_SECONDS = 0.02f;

    // Scaled seconds of this frame: min(real frame time, MaximumDeltaTime()) times the scale.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    // Negative and NaN values are ignored; values above 100 are taken as 100. Frame times take
    // the new scale from the next frame on.
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    // Game seconds per physics step; clamped to at least 0.0001.
    static void SetFixedDeltaTime(float seconds);
    static double GameTime();      // scaled seconds since start
    static double RealTime();      // unscaled seconds since start (virtual under a virtual clock), pauses excluded
    static uint64_t FrameCount();  // frames begun so far; 1 during the first frame
    static uint64_t FixedStepCount();
    static bool InFixedStep();
    static float MaximumDeltaTime();  // real seconds; a longer frame counts as this long
};

}  // namespace platform
