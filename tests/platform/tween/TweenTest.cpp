/*
 * Checks single tweens, the jump and the punch against curves worked out by hand, and checks how
 * delays, loops, kills, exceptions and bad arguments are handled. A test creates its own
 * TestWorld, starts tweens on transforms and advances frames; a frame makes one pass over the
 * active tweens, which writes values and runs callbacks. Nothing moves between creating a tween
 * and the next pass, so a test can still change the target or the time scale in that gap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float tolerance) {
    // The tolerance applies to each axis on its own, not to the distance. At 0 the axes must
    // compare equal, and a NaN fails because its comparisons are false.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

::testing::AssertionResult Exactly(const Vec3& a, const Vec3& b) { return Near(a, b, 0.0f); }

// Expected curve for tweens that set no ease: 0.5 gives 0.75.
float OutQuad(float t) { return t * (2 - t); }

Transform& Make(TestWorld& world, const Vec3& position = Vec3(0.0f)) {
    Transform& t = world.Create("Mover")->GetTransform();
    t.SetPosition(position);
    return t;
}

TEST(Tween, MoveGivesTheSameCurveForAnyFrameSplitAndEndsExactlyThenCompletesOnce) {
    // Values where start + (end - start) * 1 is not end in float.
    const Vec3 start(0.1f, 1.3f, -2.7f), end(0.7f, -0.35f, 7.9f);
    for (double frame : {1.0 / 30, 1.0 / 60, 0.1, 0.37}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        TestWorld world;
        world.GetEngine().SetVirtualFrameSeconds(frame);
        Transform& t = Make(world, start);
        int completions = 0;
        Vec3 atCompletion(0.0f);
        Tweens::Move(&t, end, 1.0f).OnComplete([&] {
            ++completions;
            // Read inside the callback, because the final value has to be in place before
            // OnComplete runs.
            atCompletion = t.Position();
        });

        world.GameSeconds(0.5);
        // The clock is read back, since frames of 0.37 s pass at 0.37 and 0.74 and cannot stop at
        // 0.5. At 0.74 the curve gives 0.74 * 1.26 = 0.9324.
        const float e = OutQuad(static_cast<float>(world.GetEngine().gameTime));
        EXPECT_TRUE(Near(t.Position(), start + (end - start) * e, 1e-4f));
        EXPECT_EQ(completions, 0);

        world.GameSeconds(0.6);
        EXPECT_TRUE(Exactly(t.Position(), end));
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(Exactly(atCompletion, end));
        world.Frames(5);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(Tweens::IsTweening(&t));
    }
}

TEST(Tween, DelayHoldsThenReadsTheStartValueWhenItEnds) {
    TestWorld world;
    Transform& t = Make(world);
    bool started = false;
    Tweens::LocalMoveX(&t, 10, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { started = true; });

    world.GameSeconds(0.3);
    EXPECT_EQ(t.LocalPosition().x, 0.0f);
    EXPECT_FALSE(started);
    t.SetLocalPosition({4, 0, 0});  // moved by someone else while the tween waits

    world.GameSeconds(0.5);
    EXPECT_TRUE(started);
    // Only time after the delay counts. At 0.8 s on the clock 0.3 s have been played: 4 + 6 * 0.3
    // = 5.8, while a start read at creation would give 10 * 0.3 = 3.
    const float played = static_cast<float>(world.GetEngine().gameTime) - 0.5f;
    EXPECT_NEAR(t.LocalPosition().x, 4 + 6 * played, 1e-3f);
    world.GameSeconds(1.0);
    EXPECT_EQ(t.LocalPosition().x, 10.0f);
}

TEST(Tween, RelativeEndIsResolvedFromTheValueAtStartup) {
    TestWorld world;
    Transform& t = Make(world);
    // The offset is added to the position found at the first pass: 10 + 1 = 11 on x. An end fixed
    // at creation would be (1, 2, 3).
    Tweens::LocalMove(&t, {1, 2, 3}, 0.5f).SetRelative();
    t.SetLocalPosition({10, 0, 0});  // before the first pass
    world.GameSeconds(0.7);
    EXPECT_TRUE(Exactly(t.LocalPosition(), {11, 2, 3}));
}

TEST(Tween, SnappingRoundsEveryComponentOnEveryPassTiesToEven) {
    TestWorld world;
    Transform& t = Make(world);
    Tweens::Move(&t, {7, -3, 0.5f}, 1.0f, true).SetEase(Ease::Linear);
    for (int i = 0; i < 40; ++i) {
        world.Frames(1);
        const Vec3 p = t.Position();
        // std::round serves only as a test for whole numbers here. It takes halves away from zero,
        // so it could not predict the snapped value of 0.5, which is 0.
        ASSERT_EQ(p.x, std::round(p.x)) << "frame " << i;
        ASSERT_EQ(p.y, std::round(p.y)) << "frame " << i;
        ASSERT_EQ(p.z, 0.0f) << "frame " << i;  // 0.5 rounds to 0 all the way to the end
    }
    EXPECT_TRUE(Exactly(t.Position(), {7, -3, 0}));
}

TEST(Tween, LoopsRestartOrComeBack) {
    struct Case {
        LoopType type;
        float atOneAndAHalf;  // linear 0 -> 1 over 1 s, two loops
        float atEnd;
    };
    // At 1.5 s Restart and Yoyo both stand at 0.5, one going up and the other coming back; only
    // the end value tells them apart. Incremental adds the first loop's 1 to the second: 1 + 0.5 =
    // 1.5.
    const Case cases[] = {
        {LoopType::Restart, 0.5f, 1.0f},
        {LoopType::Yoyo, 0.5f, 0.0f},
        {LoopType::Incremental, 1.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TestWorld world;
        world.GetEngine().SetVirtualFrameSeconds(0.25);
        Transform& t = Make(world);
        bool done = false;
        Tweens::LocalMoveX(&t, 1, 1.0f).SetEase(Ease::Linear).SetLoops(2, c.type).OnComplete([&] { done = true; });
        world.Frames(6);
        EXPECT_FLOAT_EQ(t.LocalPosition().x, c.atOneAndAHalf);
        EXPECT_FALSE(done);
        world.Frames(2);
        EXPECT_EQ(t.LocalPosition().x, c.atEnd);
        EXPECT_TRUE(done);
    }
}

TEST(Tween, JumpPeaksPowerAboveTheStraightPathAndLandsExactly) {
    struct Case {
        bool easeInQuad;  // the caller's ease on the returned sequence replaces OutQuad
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.easeInQuad ? "InQuad" : "default ease");
        TestWorld world;
        world.GetEngine().SetVirtualFrameSeconds(1.0 / 120);
        const Vec3 start(1, 0.5f, 2), end(5, 2.5f, -2);
        Transform& t = Make(world, start);
        int landed = 0;
        auto jump = Tweens::Jump(&t, end, 3.0f, 1, 0.6f).OnComplete([&] { ++landed; });
        if (c.easeInQuad) jump.SetEase(Ease::InQuad);

        float highest = 0;
        while (landed == 0 && world.GetEngine().frameCount < 200) {
            world.Frames(1);
            // After landing, time can be above 1 and the formulas below no longer hold.
            if (landed) break;
            const float time = static_cast<float>(world.GetEngine().gameTime) / 0.6f;
            const float s = c.easeInQuad ? time * time : OutQuad(time);
            const Vec3 p = t.Position();
            ASSERT_NEAR(p.x, start.x + (end.x - start.x) * s, 1e-4f);
            ASSERT_NEAR(p.z, start.z + (end.z - start.z) * s, 1e-4f);
            const float baseline = start.y + (end.y - start.y) * OutQuad(s);
            // Both branches equal 4 * s * (1 - s), one parabola with its top at s = 0.5. At s =
            // 0.25 the hop is 0.75, so y is 3 * 0.75 = 2.25 above the baseline of 0.5 + 2 * 0.4375
            // = 1.375.
            const float hop = s < 0.5f ? OutQuad(2 * s) : 1 - (2 * s - 1) * (2 * s - 1);
            ASSERT_NEAR(p.y - baseline, 3.0f * hop, 1e-4f);
            highest = std::max(highest, p.y - baseline);
        }
        EXPECT_NEAR(highest, 3.0f, 0.01f);
        EXPECT_EQ(landed, 1);
        EXPECT_TRUE(Exactly(t.Position(), end));
    }
}

TEST(Tween, EulerRotationTakesTheShortWayPerAxisUnlessAskedToSpin) {
    struct Case {
        float fromYaw, toYaw;
        RotateMode mode;
        float change;  // expected turn
        float endYaw;
    };
    // The end yaw alone does not show which way the turn went, so the steps are checked too: for
    // 90 -> -90 the first step is 67.5, where the other way would pass 112.5. The 720 spin ends
    // where it began and only its steps reveal it.
    const Case cases[] = {
        {350, 10, RotateMode::Fast, 20, 10},         {10, 350, RotateMode::Fast, -20, 350},
        {0, 270, RotateMode::Fast, -90, 270},        {0, 540, RotateMode::Fast, 180, 180},
        {90, -90, RotateMode::Fast, -180, 270},  // negative targets are not wrapped
        {0, 720, RotateMode::FastBeyond360, 720, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromYaw) + " -> " + std::to_string(c.toYaw));
        TestWorld world;
        world.GetEngine().SetVirtualFrameSeconds(0.125);
        Transform& t = Make(world);
        t.SetEulerAngles({0, c.fromYaw, 0});
        Tweens::Rotate(&t, {0, c.toYaw, 0}, 1.0f, c.mode).SetEase(Ease::Linear);
        for (int i = 1; i < 8; ++i) {
            world.Frames(1);
            // The expected angle may leave 0 to 360, for example 350 + 20 * 6 / 8 = 365, so
            // DeltaAngle compares directions instead of numbers.
            const float expected = c.fromYaw + c.change * static_cast<float>(i) / 8.0f;
            ASSERT_NEAR(math::DeltaAngle(t.EulerAngles().y, expected), 0.0f, 0.01f) << "step " << i;
        }
        world.Frames(1);
        EXPECT_NEAR(math::DeltaAngle(t.EulerAngles().y, c.endYaw), 0.0f, 1e-3f);
    }
}

TEST(Tween, QuaternionRotationEndsExactlyWithoutOvershoot) {
    TestWorld world;
    Transform& t = Make(world);
    const Quat end = math::Euler({0, 90, 0});
    // OutBack runs past 1. If the rotation followed it, the forward axis would swing further than
    // 90 degrees from +Z before coming back, which the loop would catch.
    Tweens::RotateQuaternion(&t, end, 0.5f).SetEase(Ease::OutBack);
    for (int i = 0; i < 20; ++i) {
        world.Frames(1);
        ASSERT_LE(math::Angle(t.Forward(), Vec3(0, 0, 1)), 90.0f + 1e-3f);
    }
    // The transform normalises what it is given, so allow the last bit.
    const Quat q = t.Rotation();
    EXPECT_NEAR(q.x, end.x, 1e-7f);
    EXPECT_NEAR(q.y, end.y, 1e-7f);
    EXPECT_NEAR(q.z, end.z, 1e-7f);
    EXPECT_NEAR(q.w, end.w, 1e-7f);
}

// A frozen clock adds nothing to a tween's elapsed time, so a zero duration must count as finished
// at elapsed 0. Creation alone writes nothing.
TEST(Tween, ZeroDurationAppliesOnTheFirstPassEvenWithTimeFrozen) {
    TestWorld world;
    Transform& t = Make(world);
    Time::SetTimeScale(0);
    bool done = false;
    Tweens::Rotate(&t, {0, 160, 0}, 0.0f).OnComplete([&] { done = true; });
    EXPECT_NEAR(t.EulerAngles().y, 0.0f, 1e-4f);  // nothing before the pass
    world.Frames(1);
    EXPECT_NEAR(t.EulerAngles().y, 160.0f, 1e-3f);
    EXPECT_TRUE(done);
}

TEST(Tween, KillByTargetStopsWhereItIsOrCompletesWhenAsked) {
    struct Case {
        const char* name;
        bool complete;
        float delay;
        bool expectStarted;
    };
    // In the delay case the kill comes about 0.5 s into a 5 s wait: completing still jumps to the
    // end and runs OnComplete, yet OnStart is not called.
    const Case cases[] = {
        {"kill mid-run", false, 0.0f, true},
        {"complete mid-run", true, 0.0f, true},
        {"complete during the delay", true, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        Transform& t = Make(world);
        bool started = false, completed = false, killed = false;
        Tweens::Move(&t, {10, 0, 0}, 1.0f)
            .SetDelay(c.delay)
            .OnStart([&] { started = true; })
            .OnComplete([&] { completed = true; })
            .OnKill([&] { killed = true; });
        world.GameSeconds(0.5);
        const Vec3 where = t.Position();

        EXPECT_EQ(Tweens::Kill(&t.GetSceneObject()), 0);  // the object is not the target
        EXPECT_EQ(Tweens::Kill(&t, c.complete), 1);
        EXPECT_TRUE(killed);
        EXPECT_EQ(completed, c.complete);
        EXPECT_EQ(started, c.expectStarted);
        EXPECT_TRUE(Exactly(t.Position(), c.complete ? Vec3(10, 0, 0) : where));
        world.Frames(10);
        EXPECT_TRUE(Exactly(t.Position(), c.complete ? Vec3(10, 0, 0) : where));
        EXPECT_FALSE(Tweens::IsTweening(&t));
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST(Tween, KillByIdAndKillAll) {
    TestWorld world;
    Transform& a = Make(world);
    Transform& b = Make(world);
    int group = 0;
    Tweens::LocalMoveX(&a, 1, 1.0f).SetId(&group);
    Tweens::LocalMoveX(&b, 1, 1.0f);
    Tweens::LocalMoveY(&b, 1, 1.0f).SetId(&group);
    world.Frames(2);
    EXPECT_TRUE(Tweens::IsTweening(&group));
    // Takes a's x and b's y, which share the id across two transforms. b's x has no id, survives,
    // and is then completed by KillAll(true).
    EXPECT_EQ(Tweens::Kill(&group), 2);
    EXPECT_TRUE(Tweens::IsTweening(&b));
    EXPECT_EQ(Tweens::KillAll(true), 1);
    EXPECT_EQ(b.LocalPosition().x, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Tweens must be dropped once their target is destroyed: the lambdas below hold a bare pointer to
// the transform, and a later pass would use it after its end. Dropping is not completing, so their
// OnComplete stays silent while the other object's tween goes on.
TEST(Tween, DestroyedTargetDropsItsTweensWithoutCompletion) {
    TestWorld world;
    SceneObject* doomed = world.Create("Doomed");
    Transform* t = &doomed->GetTransform();
    Transform& other = Make(world);
    bool completed = false, sequenceCompleted = false, otherCompleted = false;
    Tweens::Move(t, {5, 0, 0}, 0.5f).OnComplete([&] { completed = true; });
    // A sequence that targets nothing but moves the doomed object.
    Tweens::Sequence().Append(Tweens::LocalMoveY(t, 3, 0.5f)).OnComplete([&] { sequenceCompleted = true; });
    // Its own target is alive; only the setter's object goes away.
    Tweens::To<float>([t] { return t->LocalPosition().z; },
                      [t](const float& z) {
                          t->SetLocalPosition({0, 0, z});
                      },
                      1.0f, 0.5f)
        .SetTarget(&doomed->GetTransform());
    Tweens::LocalMoveX(&other, 1, 0.5f).OnComplete([&] { otherCompleted = true; });

    world.Frames(3);
    world.GetScene().Destroy(doomed);
    world.Frames(30);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(sequenceCompleted);
    EXPECT_TRUE(otherCompleted);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Tween, RealTimeTweensRunWhileTimeIsFrozenAndScaledOnesWait) {
    TestWorld world;
    world.GetEngine().SetVirtualFrameSeconds(0.125);
    Transform& real = Make(world);
    Transform& scaled = Make(world);
    Tweens::LocalMoveX(&real, 1, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Tweens::LocalMoveX(&scaled, 1, 1.0f).SetEase(Ease::Linear);
    // From here the scaled tween gets no time, while the real one reaches 0.5 in 4 frames. At
    // scale 2, two more frames give the real one 0.25 and the scaled one 2 * 0.125 * 2 = 0.5.
    Time::SetTimeScale(0);
    world.Frames(4);
    EXPECT_FLOAT_EQ(real.LocalPosition().x, 0.5f);
    EXPECT_EQ(scaled.LocalPosition().x, 0.0f);
    Time::SetTimeScale(2);
    world.Frames(2);
    EXPECT_FLOAT_EQ(real.LocalPosition().x, 0.75f);
    EXPECT_FLOAT_EQ(scaled.LocalPosition().x, 0.5f);
}

TEST(Tween, TweenCreatedInACompletionWaitsForTheNextPass) {
    TestWorld world;
    world.GetEngine().SetVirtualFrameSeconds(0.125);
    Transform& t = Make(world);
    bool chained = false;
    Tweens::LocalMoveX(&t, 1, 0.25f).OnComplete([&] {
        chained = true;
        // Created during the second pass, at 0.25 s. It must not join the pass already under way,
        // so y is still 0 after it and gets its first 0.125 in the third.
        Tweens::LocalMoveY(&t, 1, 1.0f).SetEase(Ease::Linear);
    });
    world.Frames(2);
    ASSERT_TRUE(chained);
    EXPECT_EQ(t.LocalPosition().y, 0.0f);
    world.Frames(1);
    EXPECT_FLOAT_EQ(t.LocalPosition().y, 0.125f);
}

TEST(Tween, KillFromACallbackTakesEffectInTheSamePass) {
    TestWorld world;
    world.GetEngine().SetVirtualFrameSeconds(0.125);
    Transform& a = Make(world);
    Transform& b = Make(world);
    bool bCompleted = false, bKilled = false;
    Tweens::LocalMoveX(&a, 1, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        // Reached on the third pass. b was created after a and is updated after it, so b has had
        // two steps and stays at 0.25. Later passes call Kill again and find nothing.
        if (a.LocalPosition().x >= 0.375f) Tweens::Kill(&b);
    });
    Tweens::LocalMoveX(&b, 1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { bCompleted = true; }).OnKill([&] {
        bKilled = true;
    });
    world.Frames(2);
    EXPECT_FLOAT_EQ(b.LocalPosition().x, 0.25f);
    world.Frames(1);  // a kills b before b's turn in this pass
    EXPECT_TRUE(bKilled);
    EXPECT_FLOAT_EQ(b.LocalPosition().x, 0.25f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    world.Frames(10);
    EXPECT_FLOAT_EQ(b.LocalPosition().x, 0.25f);
    EXPECT_FALSE(bCompleted);
}

TEST(Tween, HandleKillCompletesFromInsideItsOwnCallbackWithoutLooping) {
    TestWorld world;
    Transform& t = Make(world);
    int updates = 0, completions = 0;
    // Declared before the assignment because the callback captures it by reference and has to see
    // the finished handle.
    TweenHandle h;
    h = Tweens::LocalMoveX(&t, 1, 1.0f)
            .OnUpdate([&] {
                ++updates;
                // Killing with completion from inside the tween's own update must not start
                // another update: over three frames updates stays at 1, and OnComplete is not
                // called.
                h.Kill(true);
            })
            .OnComplete([&] { ++completions; });
    world.Frames(3);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 0);  // mid-move: just killed
    EXPECT_FALSE(h.IsActive());
}

TEST(Tween, ThrowingCallbackDropsOnlyItsTweenAndIsLogged) {
    TestWorld world;
    LogCapture log;
    Transform& a = Make(world);
    Transform& b = Make(world);
    // The exception must not leave the pass: it is logged, this tween is dropped short of its end,
    // and b still runs to its own.
    Tweens::LocalMoveX(&a, 1, 0.5f).OnUpdate([] { throw std::runtime_error("boom"); });
    Tweens::LocalMoveX(&b, 1, 0.5f);
    world.Frames(30);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    EXPECT_LT(a.LocalPosition().x, 1.0f);
    EXPECT_EQ(b.LocalPosition().x, 1.0f);
}

TEST(Tween, BadInputIsLoggedAndGivesInertHandles) {
    TestWorld world;
    LogCapture log;
    TweenHandle h = Tweens::Move(nullptr, {1, 1, 1}, 1.0f);
    EXPECT_FALSE(h);
    // Calls on an empty handle can be chained and do nothing, so callers need not test the result
    // of Move first.
    h.SetEase(Ease::InQuad).SetDelay(1).OnComplete([] {}).Kill(true);
    EXPECT_FALSE(h.IsActive());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no transform"));

    Transform& t = Make(world);
    TweenHandle negative = Tweens::LocalMoveX(&t, 1, -2.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "duration"));
    // A negative duration is warned about and then plays like a zero one: the end value arrives on
    // the first pass.
    world.Frames(1);
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_FALSE(negative.IsActive());

    EXPECT_FALSE(Tweens::To<float>(
        nullptr, [](const float&) {}, 1.0f, 1.0f));
    EXPECT_EQ(Tweens::Kill(nullptr), 0);
}

TEST(Tween, PunchSwingsAroundTheStartAndComesBack) {
    TestWorld world;
    world.GetEngine().SetVirtualFrameSeconds(1.0 / 120);
    Transform& t = Make(world, {2, 0, 0});
    Tweens::PunchPosition(&t, {0, 1, 0}, 0.5f);
    float highest = 0, lowest = 0;
    // 59 frames of 1/120 s stop just short of the 0.5 s duration; the two frames after the loop go
    // past it.
    for (int i = 0; i < 59; ++i) {
        world.Frames(1);
        ASSERT_EQ(t.LocalPosition().x, 2.0f);
        highest = std::max(highest, t.LocalPosition().y);
        lowest = std::min(lowest, t.LocalPosition().y);
    }
    EXPECT_NEAR(highest, 1.0f, 1e-3f);  // the first swing reaches the punch
    EXPECT_LT(lowest, -0.5f);           // then it swings back past the start
    world.Frames(2);
    EXPECT_TRUE(Exactly(t.LocalPosition(), {2, 0, 0}));
}

}  // namespace
