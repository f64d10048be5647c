#pragma once
// Wall-clock time for what must outlast a run: reminder fire times and analytics stamps. The
// frame loop never reads it. Tests install a ManualWallClock as the default before they create
// the services, so days can pass in a frame.
#include <atomic>
#include <memory>

namespace platform {

class WallClock {
public:
    virtual ~WallClock() = default;
    // Seconds since the Unix epoch (UTC). Safe from any thread.
    virtual double Now() const = 0;

    // The clock services use unless given one; the system clock until SetDefault.
    static std::shared_ptr<WallClock> Default();
    // nullptr restores the system clock.
    static void SetDefault(std::shared_ptr<WallClock> clock);
};

class SystemWallClock : public WallClock {
public:
    double Now() const override;
};

class ManualWallClock : public WallClock {
public:
    explicit ManualWallClock(double startSeconds = 1.8e9) : now_(startSeconds) {}
    double Now() const override { return now_.load(); }
    void Set(double seconds) { now_.store(seconds); }
    void Advance(double seconds) { now_.store(now_.load() + seconds); }

private:
    std::atomic<double> now_;
};

}  // namespace platform
