#pragma once
// Runs the tweens of one engine. Normal tweens advance right after the frame's Update hooks,
// by scaled time; independent ones by real time. It owns the top-level tweens (sequences own
// their members). See Tweens.h for creating tweens.
#include <memory>
#include <vector>

namespace platform {

class Tween;

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // One pass: every active tween added before the pass advances once. Kills made during
    // the pass (from callbacks) take effect at once but the tweens leave at the pass end.
    void Update(float deltaSeconds, float unscaledDeltaSeconds);
    void Add(std::shared_ptr<Tween> tween);
    // Kills every tween whose target or id is `target`; with complete, each jumps to its end
    // first (completion callbacks run). Returns how many were killed.
    int Kill(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    // One tween. Members of a sequence cannot be killed on their own (logged, false).
    bool Kill(Tween& tween, bool complete = false);
    int ActiveCount() const;
    bool IsTweening(const void* target) const;

    // Scales every tween's step; 1 by default.
    float timeScale = 1;

private:
    bool KillOne(Tween& tween, bool complete);
    void Leave();
    void Compact();

    std::vector<std::shared_ptr<Tween>> tweens_;
    int busy_ = 0;  // nesting of passes and kill loops; the list shrinks only at zero
};

}  // namespace platform
