/*
 * Keeps one process-wide clock behind a mutex and hands out shared ownership of it.
 */
#include "platform/sdk/WallClock.h"

#include <chrono>
#include <mutex>

namespace platform {

namespace {
std::mutex gClockLock;
std::shared_ptr<WallClock> gClock;
}  // namespace

double SystemWallClock::Now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<WallClock> WallClock::Default() {
    std::lock_guard lock(gClockLock);
    // An empty slot, at first use or after SetDefault(nullptr), is filled under the lock, so
    // concurrent callers share one instance.
    if (!gClock) gClock = std::make_shared<SystemWallClock>();
    return gClock;
}

void WallClock::SetDefault(std::shared_ptr<WallClock> clock) {
    std::lock_guard lock(gClockLock);
    gClock = std::move(clock);
}

}  // namespace platform
