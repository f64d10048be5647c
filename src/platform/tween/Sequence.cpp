/*
 * Builds a timeline of tweens and callbacks and plays it as a single tween. The arranging calls
 * check that the sequence is still open, work out a time and hand an entry to Place, which keeps
 * the list sorted and the duration up to date. Once playing, Render turns loop progress into a
 * timeline position and Move carries the members and callbacks from the cursor to it.
 * SequenceHandle forwards chained calls to the sequence while it still exists.
 */
#include "platform/tween/Sequence.h"

#include <algorithm>
#include <string>

#include "platform/log/Log.h"

namespace platform {

// Members are shared, so one may outlive the sequence. Its parent pointer would then dangle, so it
// is cleared, and the member is marked killed.
SequenceTween::~SequenceTween() {
    for (auto& e : entries_) {
        if (!e.tween) continue;
        e.tween->parent_ = nullptr;
        e.tween->killed_ = true;
    }
}

bool SequenceTween::Arrangeable(const char* what) const {
    if (started_ || killed_) {
        Log::Warning(std::string("Sequence: ") + what + " is ignored once the sequence has started");
        return false;
    }
    return true;
}

bool SequenceTween::Accepts(const std::shared_ptr<Tween>& tween) const {
    if (!tween) {
        Log::Warning("Sequence: no tween to add");
        return false;
    }
    if (tween->parent_) {
        Log::Warning("Sequence: the tween is already in a sequence");
        return false;
    }
    if (tween->started_ || tween->killed_) {
        Log::Warning("Sequence: a tween that has started or was killed cannot join a sequence");
        return false;
    }
    // The outermost sequence has no parent and so passes the check above. Walking up from here
    // catches it, since adding it would close a ring of owners.
    for (const Tween* p = this; p; p = p->parent_) {
        if (p == tween.get()) {
            Log::Warning("Sequence: a sequence cannot contain itself");
            return false;
        }
    }
    return true;
}

void SequenceTween::Place(Entry entry) {
    if (entry.tween) {
        Tween& t = *entry.tween;
        if (t.loops_ < 0) {
            Log::Warning("Sequence: a forever-looping tween plays once inside a sequence");
            t.loops_ = 1;
        }
        // The delay moves into the entry's time and is zeroed so that it is not counted twice. A
        // member with delay 0.5 and a full duration of 1, placed at 2, sits at 2.5 and stretches
        // the sequence to at least 3.5. The loop count must be made finite before FullDuration is
        // read.
        entry.at += t.delay_;
        t.delay_ = 0;
        t.parent_ = this;
        duration_ = std::max(duration_, entry.at + t.FullDuration());
    } else {
        duration_ = std::max(duration_, entry.at);
    }
    // upper_bound puts an entry behind those with the same time, which keeps insertion order among
    // equals.
    auto pos = std::upper_bound(entries_.begin(), entries_.end(), entry.at,
                                [](float at, const Entry& e) { return at < e.at; });
    entries_.insert(pos, std::move(entry));
}

void SequenceTween::Shift(float seconds) {
    for (auto& e : entries_) e.at += seconds;
    duration_ += seconds;
    lastPlacedAt_ += seconds;
}

bool SequenceTween::Append(const std::shared_ptr<Tween>& tween) {
    if (!Arrangeable("Append") || !Accepts(tween)) return false;
    // Recorded without the member's delay, so a following Join lines up with the slot's start, not
    // with the delayed start.
    lastPlacedAt_ = duration_;
    Place({duration_, tween, {}});
    return true;
}

bool SequenceTween::Join(const std::shared_ptr<Tween>& tween) {
    if (!Arrangeable("Join") || !Accepts(tween)) return false;
    Place({lastPlacedAt_, tween, {}});
    return true;
}

bool SequenceTween::Insert(float atSeconds, const std::shared_ptr<Tween>& tween) {
    if (!Arrangeable("Insert") || !Accepts(tween)) return false;
    lastPlacedAt_ = atSeconds > 0 ? atSeconds : 0.0f;
    Place({lastPlacedAt_, tween, {}});
    return true;
}

bool SequenceTween::Prepend(const std::shared_ptr<Tween>& tween) {
    if (!Arrangeable("Prepend") || !Accepts(tween)) return false;
    // The span must be worked out before Place, which clears the delay and may change the loops.
    // With delay 0.5, duration 1 and two loops it is 2.5, so an entry at 3 moves to 5.5.
    const int loops = tween->loops_ < 0 ? 1 : std::max(tween->loops_, 1);
    const float span = tween->delay_ + (tween->duration_ > 0 ? tween->duration_ * static_cast<float>(loops) : 0.0f);
    Shift(span);
    lastPlacedAt_ = 0;
    Place({0, tween, {}});
    return true;
}

bool SequenceTween::AppendInterval(float seconds) {
    if (!Arrangeable("AppendInterval")) return false;
    // A gap has no entry, only length. A Join after it starts together with the gap.
    lastPlacedAt_ = duration_;
    duration_ += seconds > 0 ? seconds : 0.0f;
    return true;
}

bool SequenceTween::PrependInterval(float seconds) {
    if (!Arrangeable("PrependInterval")) return false;
    Shift(seconds > 0 ? seconds : 0.0f);
    lastPlacedAt_ = 0;
    return true;
}

bool SequenceTween::AppendCallback(std::function<void()> callback) {
    return InsertCallback(duration_, std::move(callback));
}

bool SequenceTween::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (!Arrangeable("InsertCallback")) return false;
    if (!callback) {
        Log::Warning("Sequence: an empty callback is ignored");
        return false;
    }
    // Negative times become 0. A time past the end lengthens the sequence through Place.
    lastPlacedAt_ = atSeconds > 0 ? atSeconds : 0.0f;
    Place({lastPlacedAt_, nullptr, std::move(callback)});
    return true;
}

bool SequenceTween::PrependCallback(std::function<void()> callback) { return InsertCallback(0, std::move(callback)); }

// One member with a dead target makes the whole sequence report false; nested sequences ask their
// own members in turn.
bool SequenceTween::TargetsAlive() const {
    if (!Tween::TargetsAlive()) return false;
    return std::all_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return !e.tween || e.tween->TargetsAlive(); });
}

void SequenceTween::OnStartup() {
    cursor_ = 0;
    lastLoop_ = 0;
    fresh_ = true;
}

void SequenceTween::Render(float u, int loop, bool atEnd) {
    float tau;
    // At the end the exact limit is used instead of the eased value. Otherwise a reversed loop
    // flips u before easing: with duration 4 and a linear ease, u = 0.25 gives 1 forwards and 3
    // reversed.
    if (atEnd)
        tau = Reversed(loop) ? 0.0f : duration_;
    else
        tau = duration_ * EaseAt(Reversed(loop) ? 1.0f - u : u);
    if (loop != lastLoop_) {
        // Finish the loop we were in before starting the new one.
        Move(cursor_, Reversed(lastLoop_) ? 0.0f : duration_);
        if (killed_) return;
        // A yoyo turns round where the old loop stopped, and since fresh_ stays false, a callback
        // right at the turn does not fire a second time. Other loop types put the members back and
        // start again from 0, including callbacks at 0.
        if (loopType_ == LoopType::Yoyo) {
            cursor_ = Reversed(lastLoop_) ? 0.0f : duration_;
        } else {
            Rewind();
            cursor_ = 0;
            fresh_ = true;
        }
        for (auto& e : entries_) e.fired = false;
        lastLoop_ = loop;
        if (killed_) return;
    }
    Move(cursor_, tau);
    cursor_ = tau;
}

void SequenceTween::Move(float from, float to) {
    const bool inclusive = fresh_;
    fresh_ = false;
    // A move to the same time counts as forward, so a first move from 0 to 0 still fires callbacks
    // at 0.
    const bool forward = to >= from;
    auto visit = [&](Entry& e) {
        if (e.callback) {
            const bool crossed =
                forward ? (e.at <= to && (e.at > from || (inclusive && e.at >= from))) : (e.at < from && e.at >= to);
            // The start of a move is excluded and its end included, so a callback at 1 fires in
            // the move from 0 to 1 and not again from 1 to 2. The fired flag covers sequence eases
            // that overshoot and pass the same time more than once in a loop.
            if (crossed && !e.fired) {
                e.fired = true;
                e.callback();
            }
            return;
        }
        Tween& t = *e.tween;
        const float local = to - e.at;
        bool first = false;
        if (!t.started_) {
            // Start values are read when the timeline first reaches the member.
            if (!forward || local < 0) return;
            t.Startup(true);
            first = true;
            if (killed_) return;
        }
        // Clamping lands a member on its end even when one step jumps right over it: at 1 with a
        // full duration of 2, a move to 5 gives 4, clamped to 2.
        const float position = std::clamp(local, 0.0f, t.FullDuration());
        // Members resting at either end are left alone, but one just started is rendered even at
        // position 0.
        if (!first && position == t.position_) return;
        t.Goto(position);
    };
    // Entries are fixed once the sequence has started, so callbacks cannot disturb the walk.
    if (forward) {
        for (size_t i = 0; i < entries_.size() && !killed_; ++i) visit(entries_[i]);
    } else {
        // Going back, later entries are undone before earlier ones.
        for (size_t i = entries_.size(); i-- > 0 && !killed_;) visit(entries_[i]);
    }
}

void SequenceTween::Rewind() {
    // Runs from last to first so that, where members drive the same value, the earliest one sets
    // it last. Callback entries have no tween and are passed over.
    for (size_t i = entries_.size(); i-- > 0 && !killed_;) {
        auto t = entries_[i].tween;
        // A zero-length member stays at position 0 even when done, so completed_ has to be tested
        // as well.
        if (t && t->started_ && (t->position_ != 0 || t->completed_)) t->Goto(0);
    }
}

// Handle.

std::shared_ptr<SequenceTween> SequenceHandle::Sequence() const {
    // Gives null when the tween is gone or is not a sequence; the chained calls below then do
    // nothing.
    return std::dynamic_pointer_cast<SequenceTween>(tween_.lock());
}

SequenceHandle& SequenceHandle::Append(const TweenHandle& tween) {
    // The bool result is dropped to allow chaining, so a refused member shows only in the log.
    if (auto s = Sequence()) s->Append(tween.Get());
    return *this;
}

SequenceHandle& SequenceHandle::Join(const TweenHandle& tween) {
    if (auto s = Sequence()) s->Join(tween.Get());
    return *this;
}

SequenceHandle& SequenceHandle::Insert(float atSeconds, const TweenHandle& tween) {
    if (auto s = Sequence()) s->Insert(atSeconds, tween.Get());
    return *this;
}

SequenceHandle& SequenceHandle::Prepend(const TweenHandle& tween) {
    if (auto s = Sequence()) s->Prepend(tween.Get());
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    if (auto s = Sequence()) s->AppendInterval(seconds);
    return *this;
}

SequenceHandle& SequenceHandle::PrependInterval(float seconds) {
    if (auto s = Sequence()) s->PrependInterval(seconds);
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> callback) {
    // With no sequence left, the callback is discarded without being called.
    if (auto s = Sequence()) s->AppendCallback(std::move(callback));
    return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (auto s = Sequence()) s->InsertCallback(atSeconds, std::move(callback));
    return *this;
}

SequenceHandle& SequenceHandle::PrependCallback(std::function<void()> callback) {
    if (auto s = Sequence()) s->PrependCallback(std::move(callback));
    return *this;
}

}  // namespace platform
