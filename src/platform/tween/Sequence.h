#pragma once
// A timeline of tweens and callbacks played as one tween. It owns its members: they leave the
// manager when added, take their clock (and time-scale independence) from the sequence, read
// their start values when the timeline first reaches them, and keep their own eases and
// callbacks. The sequence ease maps the whole timeline (default Linear).
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace platform {

class SequenceTween final : public Tween {
public:
    SequenceTween() = default;
    ~SequenceTween() override;

    // Members are placed at fixed times; a member's own delay shifts it further. All return
    // false (logged) when the member or the sequence can no longer be arranged.
    bool Append(const std::shared_ptr<Tween>& tween);
    // At the time of the last item appended, inserted or prepended.
    bool Join(const std::shared_ptr<Tween>& tween);
    bool Insert(float atSeconds, const std::shared_ptr<Tween>& tween);
    bool Prepend(const std::shared_ptr<Tween>& tween);
    bool AppendInterval(float seconds);
    bool PrependInterval(float seconds);
    bool AppendCallback(std::function<void()> callback);
    bool InsertCallback(float atSeconds, std::function<void()> callback);
    bool PrependCallback(std::function<void()> callback);

protected:
    void OnStartup() override;
    void Render(float u, int loop, bool atEnd) override;
    Ease DefaultEase() const override { return Ease::Linear; }
    bool TargetsAlive() const override;

private:
    struct Entry {
        float at;  // seconds on the timeline
        std::shared_ptr<Tween> tween;
        std::function<void()> callback;
        bool fired = false;  // callbacks fire once per loop
    };
    bool Arrangeable(const char* what) const;
    bool Accepts(const std::shared_ptr<Tween>& tween) const;
    void Place(Entry entry);
    void Shift(float seconds);
    // Plays the timeline from one time to another: members render where the move touches
    // them, callbacks fire when it passes them.
    void Move(float from, float to);
    void Rewind();

    std::vector<Entry> entries_;  // ordered by time, then by insertion
    float lastPlacedAt_ = 0;
    float cursor_ = 0;
    int lastLoop_ = 0;
    bool fresh_ = true;  // the next move includes its start time (callbacks at 0)
};

class SequenceHandle : public BasicTweenHandle<SequenceHandle> {
public:
    using BasicTweenHandle::BasicTweenHandle;
    operator TweenHandle() const { return TweenHandle(tween_); }

    SequenceHandle& Append(const TweenHandle& tween);
    SequenceHandle& Join(const TweenHandle& tween);
    SequenceHandle& Insert(float atSeconds, const TweenHandle& tween);
    SequenceHandle& Prepend(const TweenHandle& tween);
    SequenceHandle& AppendInterval(float seconds);
    SequenceHandle& PrependInterval(float seconds);
    SequenceHandle& AppendCallback(std::function<void()> callback);
    SequenceHandle& InsertCallback(float atSeconds, std::function<void()> callback);
    SequenceHandle& PrependCallback(std::function<void()> callback);

private:
    std::shared_ptr<SequenceTween> Sequence() const;
};

extern template class BasicTweenHandle<SequenceHandle>;

}  // namespace platform
