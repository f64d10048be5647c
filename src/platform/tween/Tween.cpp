/*
 * Runs a tween from its delay to its completion and implements the handles that configure it.
 * Advance uses up the delay, calls Startup once and passes the remaining time to Goto, which works
 * out the loop and normalised time, renders, and then fires update and completion. A sequence
 * calls Startup and Goto on its members directly, so whatever must hold for both routes belongs
 * there and not in Advance. Handles keep a weak pointer and lock it for each call.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log/Log.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenManager.h"

namespace platform {

Tween::~Tween() = default;

bool Tween::IsActive() const {
    if (killed_) return false;
    // Recurses upwards, so a member of nested sequences is active only while every sequence above
    // it is.
    return parent_ ? parent_->IsActive() : true;
}

float Tween::Duration(bool includeLoops) const {
    return includeLoops && loops_ > 1 ? duration_ * static_cast<float>(loops_) : duration_;
}

float Tween::FullDuration() const {
    // Tested before the loop count, so a zero-length tween set to loop forever has length 0, not
    // infinity, and Goto finishes it at once. The negation catches NaN as well.
    if (!(duration_ > 0)) return 0;
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return duration_ * static_cast<float>(std::max(loops_, 1));
}

// An empty weak pointer also counts as expired, so hasLife_ is needed to tell an untracked target
// from a destroyed one.
bool Tween::TargetsAlive() const { return !hasLife_ || !life_.expired(); }

float Tween::EaseAt(float u) const {
    if (curve_) return curve_(u);
    // Evaluate wants the period as a fraction of one loop: 0.6 s on a 2 s tween becomes 0.3.
    const float period = duration_ > 0 && periodSeconds_ > 0 ? periodSeconds_ / duration_ : 0.0f;
    return Evaluate(ease_ == Ease::Default ? DefaultEase() : ease_, u, overshoot_, period);
}

void Tween::Startup(bool runCallbacks) {
    // Set before any callback, so a SetDelay or SetLoops made from onStart_ is already refused.
    started_ = true;
    OnStartup();
    if (runCallbacks && onStart_) onStart_();
}

void Tween::Advance(float step) {
    if (!(step > 0)) step = 0;
    if (!started_) {
        // With a 0.5 s delay, 0.4 s elapsed and a step of 0.2 s, the tween starts now and plays
        // 0.1 s.
        delayElapsed_ += step;
        if (delayElapsed_ < delay_) return;
        // The part of the step beyond the delay already counts as play time.
        step = delayElapsed_ - delay_;
        Startup(true);
        // onStart_ may have killed the tween, which must then not render.
        if (killed_) return;
    }
    Goto(position_ + step);
}

void Tween::Goto(float pos) {
    // Infinite for a forever loop, so a finite position never counts as the end.
    const float full = FullDuration();
    if (!(pos > 0)) pos = 0;
    if (pos > full) pos = full;
    position_ = pos;
    const bool atEnd = pos >= full;
    int loop = 0;
    float u = 1;
    if (atEnd) {
        // Dividing here would give one loop too many: three 2 s loops at 6 s make 3, while the
        // last loop is number 2.
        loop = std::max(loops_, 1) - 1;
    } else {
        // The duration is above zero here, since a zero-length tween is at its end at once. On 2 s
        // loops, 5 s gives q = 2.5, so loop 2 with u = 0.5.
        const float q = pos / duration_;
        loop = static_cast<int>(std::floor(q));
        // Guards against the quotient rounding up to the loop count just before the end.
        if (loops_ > 0) loop = std::min(loop, loops_ - 1);
        u = std::clamp(q - static_cast<float>(loop), 0.0f, 1.0f);
    }
    // A destructor clears the flag on each of the early returns below, and if a callback throws.
    struct Flag {
        bool& f;
        explicit Flag(bool& flag) : f(flag) { f = true; }
        ~Flag() { f = false; }
    } guard(moving_);
    // Rendering comes first so that onUpdate_ sees the new value.
    Render(u, loop, atEnd);
    if (killed_) return;
    if (onUpdate_) onUpdate_();
    if (killed_) return;
    if (!atEnd) {
        // Moving back from the end, as a looping sequence does to its members, rearms completion,
        // so onComplete_ fires again next time.
        completed_ = false;
    } else if (!completed_) {
        completed_ = true;
        if (onComplete_) onComplete_();
    }
}

// Handles.

template <class Self>
Self& BasicTweenHandle<Self>::SetEase(Ease ease) {
    if (auto t = tween_.lock()) {
        t->ease_ = ease;
        // EaseAt prefers a custom curve, so one left in place would hide the new ease.
        t->curve_ = nullptr;
    }
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetEase(Ease ease, float overshootOrAmplitude, float periodSeconds) {
    if (auto t = tween_.lock()) {
        t->ease_ = ease;
        t->curve_ = nullptr;
        t->overshoot_ = overshootOrAmplitude;
        t->periodSeconds_ = periodSeconds > 0 ? periodSeconds : 0.0f;
    }
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetEase(std::function<float(float)> curve) {
    // An empty function hands control back to the ease set before.
    if (auto t = tween_.lock()) t->curve_ = std::move(curve);
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetDelay(float seconds) {
    if (auto t = tween_.lock()) {
        if (t->started_ || t->parent_)
            Log::Warning("Tween: SetDelay is ignored once the tween has started or joined a sequence");
        else
            t->delay_ = seconds > 0 ? seconds : 0.0f;
    }
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetRelative(bool relative) {
    if (auto t = tween_.lock()) {
        // Still allowed inside a sequence, because relative ends are resolved at startup.
        if (t->started_)
            Log::Warning("Tween: SetRelative is ignored once the tween has started");
        else
            t->relative_ = relative;
    }
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetSnapping(bool snapping) {
    if (auto t = tween_.lock()) t->snapping_ = snapping;
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetUpdate(bool independentOfTimeScale) {
    if (auto t = tween_.lock()) t->independent_ = independentOfTimeScale;
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetLoops(int loops, LoopType type) {
    if (auto t = tween_.lock()) {
        // Place has already counted a member's loops in the sequence's duration, so a later change
        // would no longer fit the timeline.
        if (t->started_ || t->parent_) {
            Log::Warning("Tween: SetLoops is ignored once the tween has started or joined a sequence");
        } else {
            // Any negative count is stored as -1, and 0 is raised to 1.
            t->loops_ = loops < 0 ? -1 : std::max(loops, 1);
            t->loopType_ = type;
        }
    }
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetTimeScale(float scale) {
    if (auto t = tween_.lock()) {
        // Written as a negation so that NaN is refused too; 0 is accepted.
        if (!(scale >= 0))
            Log::Warning("Tween: a negative time scale is ignored");
        else
            t->timeScale_ = scale;
    }
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetId(const void* id) {
    if (auto t = tween_.lock()) t->id_ = id;
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::SetTargetIdentity(const void* identity, std::weak_ptr<char> life, bool hasLife) {
    if (auto t = tween_.lock()) {
        t->target_ = identity;
        t->life_ = std::move(life);
        t->hasLife_ = hasLife;
    }
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::OnStart(std::function<void()> callback) {
    if (auto t = tween_.lock()) t->onStart_ = std::move(callback);
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::OnUpdate(std::function<void()> callback) {
    if (auto t = tween_.lock()) t->onUpdate_ = std::move(callback);
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::OnComplete(std::function<void()> callback) {
    if (auto t = tween_.lock()) t->onComplete_ = std::move(callback);
    return Me();
}

template <class Self>
Self& BasicTweenHandle<Self>::OnKill(std::function<void()> callback) {
    if (auto t = tween_.lock()) t->onKill_ = std::move(callback);
    return Me();
}

template <class Self>
void BasicTweenHandle<Self>::Kill(bool complete) {
    // Killing goes through the manager, so without one this does nothing. The locked pointer keeps
    // the tween alive during the call.
    if (auto t = tween_.lock(); t && t->manager_) t->manager_->Kill(*t, complete);
}

template <class Self>
bool BasicTweenHandle<Self>::IsActive() const {
    auto t = tween_.lock();
    return t && t->IsActive();
}

template <class Self>
bool BasicTweenHandle<Self>::IsComplete() const {
    auto t = tween_.lock();
    return t && t->IsComplete();
}

template <class Self>
float BasicTweenHandle<Self>::Duration(bool includeLoops) const {
    auto t = tween_.lock();
    return t ? t->Duration(includeLoops) : 0.0f;
}

template <class Self>
float BasicTweenHandle<Self>::Elapsed() const {
    auto t = tween_.lock();
    return t ? t->Elapsed() : 0.0f;
}

// The template bodies live in this source file, so another handle type needs its own instantiation
// here or its calls will not link.
template class BasicTweenHandle<TweenHandle>;
template class BasicTweenHandle<SequenceHandle>;

}  // namespace platform
