/*
 * Plays tween sequences on a virtual clock and checks when members and callbacks run, in what
 * order, and what a sequence refuses. A test arranges a sequence, advances a fixed number of
 * frames, then compares transform values, recorded events or captured log lines. Callbacks made by
 * Note push into the fixture's event list, which Names and TimeOf read back. The arrangement has
 * to be finished before the first Frames call, because a playing sequence takes no more members.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

struct Event {
    std::string what;
    double at;
};

class SequenceTest : public ::testing::Test {
protected:
    // One frame is 1/16 s and the durations below are multiples of it, so event times land on
    // frame boundaries and can be compared with EXPECT_DOUBLE_EQ.
    SequenceTest() { world.GetEngine().SetVirtualFrameSeconds(0.0625); }  // exact in binary
    Transform& Make() { return world.Create("Mover")->GetTransform(); }
    // The time is read when the callback runs, not when it is made. Only the pointer is captured,
    // so pass string literals, which outlive the tween.
    std::function<void()> Note(const char* what) {
        return [this, what] { events.push_back({what, world.GetEngine().gameTime}); };
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.what);
        return out;
    }
    // Gives the first event of that name; -1 means it never happened and cannot be mistaken for a
    // game time.
    double TimeOf(const std::string& what) const {
        for (const auto& e : events)
            if (e.what == what) return e.at;
        return -1;
    }

    TestWorld world;
    std::vector<Event> events;
};

// Append moves the end of the timeline, while Join shares the start of the last appended member
// and Insert takes an absolute time. So A runs 0 to 0.5, the interval lasts to 0.75 and B ends at
// 1.25; the scale inserted at 0.125 ends at 0.1875.
TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbacksPlayInTimelineOrder) {
    Transform& t = Make();
    auto s = Tweens::Sequence();
    s.Append(Tweens::LocalMoveX(&t, 1, 0.5f).SetEase(Ease::Linear).OnStart(Note("A start")).OnComplete(Note("A done")))
        .Join(Tweens::LocalMoveY(&t, 1, 0.25f).OnComplete(Note("J done")))
        .AppendCallback(Note("after A"))
        .AppendInterval(0.25f)
        .Append(Tweens::LocalMoveZ(&t, 1, 0.5f).OnStart(Note("B start")).OnComplete(Note("B done")))
        .Insert(0.125f, Tweens::ScaleX(&t, 2, 0.0625f).OnComplete(Note("I done")))
        .InsertCallback(0.3125f, Note("at 0.3125"))
        .OnComplete(Note("S done"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);

    world.Frames(4);  // 0.25 s: A is half way, J is done
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 0.5f);
    EXPECT_EQ(t.LocalPosition().y, 1.0f);
    EXPECT_EQ(t.LocalPosition().z, 0.0f);
    world.Frames(20);

    const std::vector<std::string> expected = {"A start", "I done",  "J done", "at 0.3125", "A done",
                                               "after A", "B start", "B done", "S done"};
    EXPECT_EQ(Names(), expected);
    EXPECT_DOUBLE_EQ(TimeOf("I done"), 0.1875);
    EXPECT_DOUBLE_EQ(TimeOf("B start"), 0.75);  // right after the interval
    EXPECT_DOUBLE_EQ(TimeOf("S done"), 1.25);
    EXPECT_EQ(t.LocalPosition(), Vec3(1, 1, 1));
    EXPECT_EQ(t.LocalScale().x, 2.0f);
}

TEST_F(SequenceTest, MembersReadTheirStartWhenTheTimelineReachesThem) {
    Transform& t = Make();
    Tweens::Sequence()
        .Append(Tweens::LocalMoveX(&t, 5, 1.0f))
        .Append(Tweens::LocalMoveX(&t, 0, 1.0f).SetEase(Ease::Linear).OnStart(Note("second start")));
    world.Frames(8);
    EXPECT_TRUE(events.empty());
    world.Frames(16);  // 1.5 s: the second member started from 5, not from the 0 it saw at creation
    EXPECT_DOUBLE_EQ(TimeOf("second start"), 1.0);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 2.5f);
}

TEST_F(SequenceTest, SequenceEaseMapsTheWholeTimeline) {
    struct Case {
        bool setEase;
        Ease ease;
        float atHalf;
    };
    // Default on a sequence means linear: 0.5 at half time, where a single tween's default OutQuad
    // would give 0.75. InQuad maps time 0.5 to 0.25 of the timeline, and the linear member shows
    // that directly.
    for (const Case c :
         {Case{false, Ease::Linear, 0.5f}, Case{true, Ease::InQuad, 0.25f}, Case{true, Ease::Default, 0.5f}}) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        Transform& t = Make();
        auto s = Tweens::Sequence().Append(Tweens::LocalMoveX(&t, 1, 1.0f).SetEase(Ease::Linear));
        if (c.setEase) s.SetEase(c.ease);
        world.Frames(8);
        EXPECT_FLOAT_EQ(t.LocalPosition().x, c.atHalf);
        world.Frames(8);
        EXPECT_EQ(t.LocalPosition().x, 1.0f);
    }
}

// A prepend pushes what is already there later: X starts at 0, moves to 0.25 behind Y, then to
// 0.375 behind the interval. Z is appended at 0.625 and its delay counts in the duration: 0.625 +
// 0.25 + 0.25 = 1.125.
TEST_F(SequenceTest, PrependShiftsEverythingAndDelaysShiftMembers) {
    Transform& t = Make();
    auto s = Tweens::Sequence();
    s.Append(Tweens::LocalMoveX(&t, 1, 0.25f).OnComplete(Note("X done")))
        .Prepend(Tweens::LocalMoveY(&t, 1, 0.25f).OnComplete(Note("Y done")))
        .PrependInterval(0.125f)
        .Append(Tweens::LocalMoveZ(&t, 1, 0.25f).SetDelay(0.25f).OnStart(Note("Z start")))
        .PrependCallback(Note("begin"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.125f);
    world.Frames(20);
    const std::vector<std::string> expected = {"begin", "Y done", "X done", "Z start"};
    EXPECT_EQ(Names(), expected);
    // The callback sits at 0, but the first pass comes one frame later.
    EXPECT_DOUBLE_EQ(TimeOf("begin"), 0.0625);
    EXPECT_DOUBLE_EQ(TimeOf("Y done"), 0.375);
    EXPECT_DOUBLE_EQ(TimeOf("X done"), 0.625);
    EXPECT_DOUBLE_EQ(TimeOf("Z start"), 0.875);
}

TEST_F(SequenceTest, RestartLoopsReplayMembersAndCallbacks) {
    Transform& t = Make();
    int calls = 0, memberDone = 0;
    bool done = false;
    Tweens::Sequence()
        .AppendCallback([&] { ++calls; })
        .Append(Tweens::LocalMoveX(&t, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++memberDone; }))
        .SetLoops(2)
        .OnComplete([&] { done = true; });
    world.Frames(12);  // 0.75 s: second loop, half way
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(memberDone, 1);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 0.5f);
    world.Frames(4);
    EXPECT_EQ(memberDone, 2);
    EXPECT_TRUE(done);
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
}

TEST_F(SequenceTest, OvershootingEaseCrossesACallbackTwiceButItFiresOnce) {
    Transform& t = Make();
    int calls = 0;
    Tweens::Sequence()
        .Append(Tweens::LocalMoveX(&t, 1, 1.0f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .SetEase(Ease::OutBack);  // runs past the end of the timeline and comes back to it
    world.Frames(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
}

TEST_F(SequenceTest, KillingTheSequenceStopsMembersAndMembersCannotBeKilledAlone) {
    LogCapture log;
    Transform& t = Make();
    TweenHandle member = Tweens::LocalMoveX(&t, 1, 1.0f).SetEase(Ease::Linear).OnComplete(Note("member done"));
    int key = 0;
    auto s = Tweens::Sequence().Append(member).SetId(&key).OnComplete(Note("sequence done"));
    world.Frames(4);
    // Only a warning results: the member keeps playing, because the sequence drives it.
    member.Kill();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "member of a sequence"));
    EXPECT_TRUE(member.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(&t));  // only the sequence's own target or id counts
    EXPECT_EQ(Tweens::Kill(&t), 0);

    // The count covers the sequence alone, not its member. Completing it from 0.25 s plays the
    // member to its end first, so its callback comes before the sequence's.
    EXPECT_EQ(Tweens::Kill(&key, true), 1);
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    const std::vector<std::string> expected = {"member done", "sequence done"};
    EXPECT_EQ(Names(), expected);
    EXPECT_FALSE(member.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Jump returns a sequence that, unlike a plain one, has the transform as its target, so Kill(&t)
// finds it. Six frames stop it at 0.375 s of 1 s, before it lands.
TEST_F(SequenceTest, JumpIsKilledByItsTransform) {
    Transform& t = Make();
    bool landed = false;
    Tweens::Jump(&t, {4, 0, 0}, 2.0f, 2, 1.0f).OnComplete([&] { landed = true; });
    world.Frames(6);
    const Vec3 where = t.Position();
    EXPECT_TRUE(Tweens::IsTweening(&t));
    EXPECT_EQ(Tweens::Kill(&t), 1);
    world.Frames(20);
    EXPECT_EQ(t.Position(), where);
    EXPECT_FALSE(landed);
}

TEST_F(SequenceTest, ArrangingAfterStartOrReusingTweensIsRefusedAndLogged) {
    LogCapture log;
    Transform& t = Make();
    TweenHandle running = Tweens::LocalMoveX(&t, 1, 1.0f);
    auto s = Tweens::Sequence().AppendInterval(1.0f);
    world.Frames(1);
    auto late = Tweens::Sequence().Append(running);  // already started on its own
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has started"));
    log.Clear();
    s.Append(Tweens::LocalMoveY(&t, 1, 1.0f));  // the sequence is playing
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "once the sequence has started"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);

    auto a = Tweens::Sequence();
    auto b = Tweens::Sequence();
    a.Append(b);
    log.Clear();
    b.Append(a);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot contain itself"));
    world.Frames(2);
    // The refused Append leaves the tween running on its own: 3 of its 16 frames have passed.
    EXPECT_TRUE(running.IsActive());
}

}  // namespace
