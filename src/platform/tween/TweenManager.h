#pragma once
// Runs the tweens of one engine. Normal tweens advance right after the frame's Update hooks,
// by scaled time; independent ones by real time. See Tween.h for creating tweens.
#include <memory>
#include <vector>

namespace platform {

class Tween;

class TweenManager {
public:
    TweenManager();
    ~TweenManager();

    // One pass: every active tween created before the pass advances once.
    void Update(float deltaSeconds, float unscaledDeltaSeconds);
    void Add(std::shared_ptr<Tween> tween);
    // Kills every tween whose target or id is `target`; with complete, each jumps to its end
    // first (completion callbacks run). Returns how many were killed.
    int Kill(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    int ActiveCount() const;
    bool IsTweening(const void* target) const;

private:
    std::vector<std::shared_ptr<Tween>> tweens_;
    bool updating_ = false;
};

}  // namespace platform
