#pragma once
// The delayed action behind the WaitAndExecute services: after |f| seconds of scaled time, or
// after the next physics step when f is 0, run the action.
#include <cmath>
#include <functional>

#include "platform/loop/Task.h"

inline platform::Task WaitThenRun(std::function<void()> action, float f) {
    const float wait = std::fabs(f);
    if (wait != 0)
        co_await platform::WaitForSeconds(wait);
    else
        co_await platform::WaitForFixedUpdate();
    if (action) action();
}
