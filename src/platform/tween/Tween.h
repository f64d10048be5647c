#pragma once
// One animation over time: what it drives (a target identity, with the target's life token
// when it is an engine object), how (duration, delay, ease, loops, flags), its callbacks and
// its running state. Subclasses read start values at startup and write the value for a
// normalised time in Render; the TweenManager owns the clock. Game code holds handles.
#include <concepts>
#include <functional>
#include <memory>

#include "platform/scene/Object.h"
#include "platform/tween/Ease.h"

namespace platform {

class TweenManager;
class SequenceTween;
template <class Self>
class BasicTweenHandle;

// Restart jumps back to the start; Yoyo plays odd loops backwards; Incremental adds the
// change again each loop (sequences treat it as Restart).
enum class LoopType { Restart, Yoyo, Incremental };

class Tween {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Not killed, and neither is the sequence holding it.
    bool IsActive() const;
    bool IsComplete() const { return completed_; }
    bool IsStarted() const { return started_; }
    bool InSequence() const { return parent_ != nullptr; }
    // Seconds, without the delay; with loops, forever-looping tweens report one loop.
    float Duration(bool includeLoops = true) const;
    // Seconds played since the delay ended.
    float Elapsed() const { return position_; }
    const void* Target() const { return target_; }
    const void* Id() const { return id_; }
    bool Independent() const { return independent_; }

protected:
    Tween() = default;
    // Reads start values and resolves relative ends. Runs once: when the delay ends, or when
    // a sequence's timeline first reaches the tween.
    virtual void OnStartup() {}
    // Writes the value for normalised time u in [0,1] of loop `loop`. atEnd marks the final
    // moment of the last loop, where the exact end value is written.
    virtual void Render(float u, int loop, bool atEnd) = 0;
    virtual Ease DefaultEase() const { return Ease::OutQuad; }
    // False once any target this tween writes to has been destroyed.
    virtual bool TargetsAlive() const;
    // The tween's curve at u (custom curve, or the ease with its overshoot and period).
    float EaseAt(float u) const;
    // Yoyo loops play odd loops backwards.
    bool Reversed(int loop) const { return loopType_ == LoopType::Yoyo && loop % 2 == 1; }

    // Definition.
    const void* target_ = nullptr;
    std::weak_ptr<char> life_;
    bool hasLife_ = false;
    const void* id_ = nullptr;
    float duration_ = 0;  // seconds, one loop
    float delay_ = 0;     // seconds
    Ease ease_ = Ease::Default;
    float overshoot_ = EASE_OVERSHOOT;
    float periodSeconds_ = 0;  // Elastic period; 0 keeps the curve's default
    std::function<float(float)> curve_;
    bool relative_ = false;
    bool snapping_ = false;
    bool independent_ = false;
    float timeScale_ = 1;
    int loops_ = 1;  // -1 loops forever
    LoopType loopType_ = LoopType::Restart;
    std::function<void()> onStart_, onUpdate_, onComplete_, onKill_;

    // Running state.
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool moving_ = false;  // inside Goto (render and callbacks)
    float delayElapsed_ = 0;
    float position_ = 0;  // seconds since the delay ended, up to the full duration
    TweenManager* manager_ = nullptr;
    SequenceTween* parent_ = nullptr;

private:
    friend class TweenManager;
    friend class SequenceTween;
    template <class Self>
    friend class BasicTweenHandle;

    void Startup(bool runCallbacks);
    // One pass of the manager: the delay first, then the play position.
    void Advance(float stepSeconds);
    // Moves to an absolute play position and renders there; fires update and, on reaching
    // the end, completion.
    void Goto(float positionSeconds);
    float FullDuration() const;
};

// A weak handle with fluent setters. Every call is safe on a handle whose tween is gone (it
// does nothing). Settings that shape the timeline (delay, relative, loops) only apply before
// the tween starts; a tween inside a sequence takes its clock from the sequence.
template <class Self>
class BasicTweenHandle {
public:
    BasicTweenHandle() = default;
    explicit BasicTweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

    Self& SetEase(Ease ease);
    Self& SetEase(Ease ease, float overshootOrAmplitude, float periodSeconds = 0);
    // A custom curve from normalised time to progress (0 at 0, 1 at 1 expected).
    Self& SetEase(std::function<float(float)> curve);
    Self& SetDelay(float seconds);
    Self& SetRelative(bool relative = true);
    Self& SetSnapping(bool snapping = true);
    // true: real time, unaffected by the time scale (runs while it is 0).
    Self& SetUpdate(bool independentOfTimeScale);
    // loops -1 repeats forever.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    Self& SetTimeScale(float scale);
    Self& SetId(const void* id);
    // An engine object as target: the tween also ends, never completing, when the object is
    // destroyed (a component's tweens are killed as it goes; others are dropped at the next pass).
    template <class T>
    requires std::derived_from<T, Object> Self& SetTarget(T* target) {
        return SetTargetIdentity(static_cast<const void*>(target),
                                 target ? static_cast<const Object*>(target)->LifeToken() : std::weak_ptr<char>{},
                                 target != nullptr);
    }
    // Any other identity to kill by; no lifetime tracking.
    Self& SetTarget(const void* target) { return SetTargetIdentity(target, {}, false); }
    Self& OnStart(std::function<void()> callback);
    Self& OnUpdate(std::function<void()> callback);
    Self& OnComplete(std::function<void()> callback);
    Self& OnKill(std::function<void()> callback);

    // complete: jump to the end first (end values, update and completion callbacks).
    void Kill(bool complete = false);
    bool IsActive() const;
    bool IsComplete() const;
    float Duration(bool includeLoops = true) const;
    float Elapsed() const;
    std::shared_ptr<Tween> Get() const { return tween_.lock(); }
    explicit operator bool() const { return !tween_.expired(); }

protected:
    Self& SetTargetIdentity(const void* identity, std::weak_ptr<char> life, bool hasLife);
    Self& Me() { return static_cast<Self&>(*this); }
    std::weak_ptr<Tween> tween_;
};

class TweenHandle : public BasicTweenHandle<TweenHandle> {
public:
    using BasicTweenHandle::BasicTweenHandle;
};

extern template class BasicTweenHandle<TweenHandle>;

}  // namespace platform
