#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/log/Log.h"
#include "platform/tween/Tween.h"

namespace platform {
namespace {

// Callbacks are game code; one that throws ends its tween, never the frame.
template <class F>
bool Guarded(F&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("Tween dropped: its callback threw: ") + e.what());
    } catch (...) {
        Log::Error("Tween dropped: its callback threw");
    }
    return false;
}

}  // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    // Members of sequences may outlive this list for a moment; none may call back into it.
    for (auto& t : tweens_) t->manager_ = nullptr;
}

void TweenManager::Add(std::shared_ptr<Tween> tween) {
    if (!tween) return;
    tween->manager_ = this;
    // During a pass the new tween lands past the pass's end index, so it waits for the next.
    tweens_.push_back(std::move(tween));
}

void TweenManager::Update(float deltaSeconds, float unscaledDeltaSeconds) {
    ++busy_;
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> t = tweens_[i];
        if (t->killed_ || t->parent_) continue;
        if (!t->TargetsAlive()) {
            t->killed_ = true;  // destroyed target: dropped without callbacks
            continue;
        }
        const float step = (t->independent_ ? unscaledDeltaSeconds : deltaSeconds) * timeScale * t->timeScale_;
        const bool ok = Guarded([&] {
            t->Advance(step);
            if (t->completed_ && !t->killed_) {
                t->killed_ = true;
                if (t->onKill_) t->onKill_();
            }
        });
        if (!ok) t->killed_ = true;
    }
    Leave();
}

bool TweenManager::KillOne(Tween& t, bool complete) {
    if (t.killed_) return false;
    if (t.parent_) {
        Log::Warning("Tween: a member of a sequence cannot be killed on its own; kill the sequence");
        return false;
    }
    if (!t.TargetsAlive()) {
        t.killed_ = true;
        return true;
    }
    Guarded([&] {
        // A tween that is mid-move (its own callback asked) or loops forever is just killed.
        if (complete && !t.completed_ && !t.moving_ && t.loops_ >= 0) {
            if (!t.started_) t.Startup(false);
            if (!t.killed_) t.Goto(t.FullDuration());
        }
        if (t.killed_) return;  // its callbacks killed it already
        t.killed_ = true;
        if (t.onKill_) t.onKill_();
    });
    // Repeated for the case where a completion callback threw before the flag was set inside the
    // guarded body.
    t.killed_ = true;
    return true;
}

bool TweenManager::Kill(Tween& tween, bool complete) {
    ++busy_;
    const bool killed = KillOne(tween, complete);
    Leave();
    return killed;
}

int TweenManager::Kill(const void* target, bool complete) {
    if (!target) return 0;
    ++busy_;
    // Matches are collected before any is killed, since completion and kill callbacks may Add and
    // invalidate iterators into tweens_. A match that an earlier callback already killed makes
    // KillOne return false and is not counted.
    std::vector<std::shared_ptr<Tween>> hits;
    for (const auto& t : tweens_)
        if (!t->killed_ && !t->parent_ && (t->target_ == target || t->id_ == target)) hits.push_back(t);
    int killed = 0;
    for (const auto& t : hits)
        if (KillOne(*t, complete)) ++killed;
    Leave();
    return killed;
}

int TweenManager::KillAll(bool complete) {
    ++busy_;
    std::vector<std::shared_ptr<Tween>> hits;
    for (const auto& t : tweens_)
        if (!t->killed_ && !t->parent_) hits.push_back(t);
    int killed = 0;
    for (const auto& t : hits)
        if (KillOne(*t, complete)) ++killed;
    Leave();
    return killed;
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->killed_ && !t->parent_; }));
}

bool TweenManager::IsTweening(const void* target) const {
    if (!target) return false;
    return std::any_of(tweens_.begin(), tweens_.end(), [target](const auto& t) {
        return !t->killed_ && !t->parent_ && (t->target_ == target || t->id_ == target);
    });
}

void TweenManager::Leave() {
    // Nested calls only lower the counter, so a Kill from a callback leaves compaction to the
    // outermost pass or loop.
    if (--busy_ == 0) Compact();
}

void TweenManager::Compact() {
    std::erase_if(tweens_, [](const auto& t) { return t->killed_ || t->parent_; });
}

}  // namespace platform
