/*
 * Drives the frame loop and the task scheduler on virtual time and checks when steps, hooks and
 * waiting tasks run. Each test makes its own TestWorld, attaches small components, moves time on
 * by frames, steps or seconds, and compares counters or logs. Within a frame the fixed steps come
 * first, then Update, the task slot and LateUpdate. StartTask runs a task at once up to its first
 * wait, so some results are checked before any frame has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/TaskScheduler.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Sets the step length the way the game does, every frame, and counts steps.
struct StepCounter : Component {
    int steps = 0;
    // Step length and game time shrink by the same factor, which keeps the steps per real second
    // constant. At scale 0 this passes a length of 0, and the loop must then run no step.
    void Update() override { Time::SetFixedDeltaTime(0.02f * Time::TimeScale()); }
    void FixedUpdate() override { ++steps; }
};

// Adds nothing to Component; it only gives tasks an owner whose object can be hidden, disabled or
// destroyed.
struct Host : Component {};

TEST(FrameLoop, FiftyPhysicsStepsPerRealSecondAtAnyScale) {
    for (float scale : {1.0f, 0.6f, 0.25f}) {
        SCOPED_TRACE(scale);
        TestWorld world;
        auto* c = world.Create("C")->AddComponent<StepCounter>();
        Time::SetTimeScale(scale);
        // Needed before the first frame, whose steps run ahead of the Update that would set it. At
        // scale 0.25 a real second holds 0.25 s of game time in steps of 0.005 s, again 50.
        Time::SetFixedDeltaTime(0.02f * scale);
        world.RealSeconds(1.0);
        EXPECT_EQ(c->steps, 50);
        world.RealSeconds(2.0);
        EXPECT_EQ(c->steps, 150);
    }
}

TEST(FrameLoop, NoStepsAndFrozenScaledTimeAtScaleZero) {
    TestWorld world;
    auto* c = world.Create("C")->AddComponent<StepCounter>();
    Time::SetTimeScale(0);
    world.RealSeconds(1.0);
    EXPECT_EQ(c->steps, 0);
    EXPECT_EQ(world.GetEngine().gameTime, 0.0);
    EXPECT_GT(world.GetEngine().realTime, 0.99);
}

TEST(FrameLoop, DeltaTimeInsideAStepIsTheStepLength) {
    struct Probe : Component {
        float seen = -1;
        void FixedUpdate() override { seen = Time::DeltaTime(); }
    };
    TestWorld world;
    auto* p = world.Create("P")->AddComponent<Probe>();
    Time::SetFixedDeltaTime(0.012f);
    world.Frames(3);
    EXPECT_FLOAT_EQ(p->seen, 0.012f);
    // Outside a step DeltaTime is back to the frame's own length, here a thirtieth of a second.
    EXPECT_NEAR(Time::DeltaTime(), 1.0 / 30.0, 1e-6);
}

// Past the per-frame maximum the rest of the step backlog is dropped: a long frame runs at
// most that many steps and the frames after it step at the normal rate, not catching up.
TEST(FrameLoop, StepBacklogPastThePerFrameMaximumIsDropped) {
    TestWorld world;
    Engine& e = world.GetEngine();
    struct Counter : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto* c = world.Create("C")->AddComponent<Counter>();
    e.maxStepsPerFrame = 4;
    Time::SetFixedDeltaTime(0.02f);
    e.SetVirtualFrameSeconds(0.02);
    world.Frames(5);
    ASSERT_EQ(c->steps, 5);

    e.SetVirtualFrameSeconds(0.2);  // ten steps due
    world.Frames(1);
    // Four of the ten due steps run and six are dropped.
    EXPECT_EQ(c->steps, 5 + 4);
    // Fixed time has caught up with game time although only 0.08 s was stepped; a kept backlog
    // would leave it 0.12 s behind.
    EXPECT_NEAR(e.fixedTime, e.gameTime, 1e-9);

    e.SetVirtualFrameSeconds(0.02);
    // Checked frame by frame, since a kept backlog would show as up to four steps in the first of
    // these frames.
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        world.Frames(1);
        EXPECT_EQ(c->steps, 9 + frame);
    }
}

// A next-frame wait resumes in the task slot of the following frame, whichever hook issued it:
// after that frame's Update, before its LateUpdate.
TEST(Tasks, NextFrameWaitResumesInTheFollowingFrame) {
    enum class Hook { Fixed, Update, Late };
    struct Issuer : Component {
        Hook hook = Hook::Update;
        uint64_t issuedFrame = 0;
        std::vector<std::string>* log = nullptr;
        void Issue(Hook h) {
            // issuedFrame doubles as the flag that the wait was issued, so each issuer starts one
            // task; this relies on the frame count not being 0 by then.
            if (h != hook || issuedFrame) return;
            issuedFrame = Time::FrameCount();
            // The pointer is passed as a parameter, which is copied into the coroutine. A capture
            // would stay in the temporary lambda, which is gone by the time the task resumes.
            StartTask([](std::vector<std::string>* log) -> Task {
                co_await NextFrame();
                log->push_back("resumed " + std::to_string(Time::FrameCount()));
            }(log));
        }
        void FixedUpdate() override { Issue(Hook::Fixed); }
        void Update() override {
            Issue(Hook::Update);
            if (issuedFrame) log->push_back("update " + std::to_string(Time::FrameCount()));
        }
        void LateUpdate() override {
            Issue(Hook::Late);
            if (issuedFrame) log->push_back("late " + std::to_string(Time::FrameCount()));
        }
    };
    struct Case {
        const char* what;
        Hook hook;
    } cases[] = {{"FixedUpdate", Hook::Fixed}, {"Update", Hook::Update}, {"LateUpdate", Hook::Late}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        std::vector<std::string> log;
        auto* issuer = world.Create("I")->AddComponent<Issuer>();
        issuer->hook = c.hook;
        issuer->log = &log;
        world.Frames(1);
        const uint64_t f = issuer->issuedFrame;
        ASSERT_NE(f, 0u);
        world.Frames(3);
        const auto n = [](uint64_t frame) { return std::to_string(frame); };
        std::vector<std::string> expected;
        // A wait issued in LateUpdate comes after that frame's Update, which therefore logged
        // nothing.
        if (c.hook != Hook::Late) expected.push_back("update " + n(f));
        expected.insert(expected.end(), {"late " + n(f), "update " + n(f + 1), "resumed " + n(f + 1),
                                         "late " + n(f + 1), "update " + n(f + 2), "late " + n(f + 2)});
        // Four frames ran, f to f + 3, and the expected list stops after f + 2, so the last frame
        // is cut off.
        log.erase(std::find(log.begin(), log.end(), "update " + n(f + 3)), log.end());
        EXPECT_EQ(log, expected);
    }
}

// Writes through a raw pointer after the wait, so the target has to outlive the task.
Task WaitScaled(double* resumedAtReal, float seconds) {
    co_await WaitForSeconds(seconds);
    *resumedAtReal = Time::RealTime();
}

Task WaitReal(double* resumedAtReal, float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    *resumedAtReal = Time::RealTime();
}

TEST(Tasks, ScaledWaitStretchesWithTheScaleAndRealWaitIgnoresIt) {
    struct Case {
        float scale;
        double scaledReal, realReal;
    } cases[] = {{1.0f, 0.5, 0.5}, {0.5f, 1.0, 0.5}, {0.25f, 2.0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        TestWorld world;
        // Frames of 0.01 s make the tolerance of 0.011 below just over one frame. A wait of 0.5 s
        // at scale 0.25 takes 2.0 real seconds, well inside the 3.0 that are run.
        world.GetEngine().SetVirtualFrameSeconds(0.01);
        Time::SetTimeScale(c.scale);
        world.Frames(1);  // the scale applies from the next frame on
        auto* h = world.Create("H")->AddComponent<Host>();
        double start = Time::RealTime();
        double scaledAt = -1, realAt = -1;
        h->StartTask(WaitScaled(&scaledAt, 0.5f));
        h->StartTask(WaitReal(&realAt, 0.5f));
        world.RealSeconds(3.0);
        EXPECT_NEAR(scaledAt - start, c.scaledReal, 0.011);
        EXPECT_NEAR(realAt - start, c.realReal, 0.011);
    }
}

TEST(Tasks, ZeroWaitResumesNextFrameNotInTheIssuingOne) {
    TestWorld world;
    auto* h = world.Create("H")->AddComponent<Host>();
    uint64_t startFrame = Time::FrameCount();
    uint64_t resumed = 0;
    h->StartTask([](uint64_t* out) -> Task {
        co_await WaitForSeconds(0);
        *out = Time::FrameCount();
    }(&resumed));
    // The body has already run up to its wait, and even a wait of zero seconds has to suspend
    // there.
    EXPECT_EQ(resumed, 0u);
    world.Frames(1);
    EXPECT_EQ(resumed, startFrame + 1);
}

TEST(Tasks, FixedWaitResumesAtTheEndOfEachStep) {
    TestWorld world;
    auto* h = world.Create("H")->AddComponent<Host>();
    std::vector<uint64_t> steps;
    h->StartTask([](std::vector<uint64_t>* out) -> Task {
        for (int i = 0; i < 3; ++i) {
            co_await WaitForFixedUpdate();
            out->push_back(Time::FixedStepCount());
        }
    }(&steps));
    // Read after the task has started but before any step. The first resume must see base + 1, so
    // the count already includes the step that just ended.
    uint64_t base = Time::FixedStepCount();
    world.PhysicsSteps(3);
    EXPECT_EQ(steps, (std::vector<uint64_t>{base + 1, base + 2, base + 3}));
    Time::SetTimeScale(0);
    world.Frames(10);
    EXPECT_EQ(steps.size(), 3u);
}

TEST(Tasks, EndUnrunWhenTheObjectIsHiddenOrDestroyed) {
    TestWorld world;
    SceneObject* parent = world.Create("Parent");
    // A child of the object that gets hidden, so its task has to end through the parent's state
    // and not its own.
    SceneObject* a = world.GetScene().CreateObject("A", &parent->GetTransform());
    SceneObject* b = world.Create("B");
    int ranA = 0, ranB = 0;
    auto loop = [](int* n) -> Task {
        for (;;) {
            co_await NextFrame();
            ++*n;
        }
    };
    a->AddComponent<Host>()->StartTask(loop(&ranA));
    b->AddComponent<Host>()->StartTask(loop(&ranB));
    world.Frames(2);
    EXPECT_EQ(ranA, 2);
    parent->SetActive(false);
    world.GetScene().Destroy(b);
    world.Frames(3);
    // Showing the parent again must not revive the task: ranA stays at the 2 it had reached
    // before.
    parent->SetActive(true);
    world.Frames(3);
    EXPECT_EQ(ranA, 2);
    EXPECT_LE(ranB, 3);  // destruction happens at the end of the frame it was asked in
    EXPECT_EQ(world.GetEngine().Tasks().Count(), 0u);
}

TEST(Tasks, DisablingOnlyTheComponentKeepsItsTasks) {
    TestWorld world;
    auto* h = world.Create("H")->AddComponent<Host>();
    int n = 0;
    h->StartTask([](int* n) -> Task {
        for (;;) {
            co_await NextFrame();
            ++*n;
        }
    }(&n));
    // Disabling the component leaves its object active, and it is hiding the object that ends
    // tasks; the loop still runs once in each of the three frames.
    h->SetEnabled(false);
    world.Frames(3);
    EXPECT_EQ(n, 3);
}

Task Inner(std::vector<std::string>* log) {
    log->push_back("inner start");
    co_await WaitForSeconds(0.1f);
    log->push_back("inner end");
}

Task Outer(std::vector<std::string>* log) {
    log->push_back("outer start");
    // The nested task starts at once, in the same frame, and this one goes on only when it has
    // finished.
    co_await Inner(log);
    log->push_back("outer after inner");
    co_await Inner(log);
    log->push_back("outer end");
}

TEST(Tasks, NestedTaskRunsToItsEndBeforeTheOuterGoesOn) {
    TestWorld world;
    auto* h = world.Create("H")->AddComponent<Host>();
    std::vector<std::string> log;
    TaskHandle handle = h->StartTask(Outer(&log));
    // Both starts are logged before any frame runs, as StartTask goes through Outer into Inner up
    // to the first timed wait.
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    world.GameSeconds(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner",
                                             "inner start", "inner end", "outer end"}));
    EXPECT_FALSE(world.GetEngine().Tasks().IsRunning(handle));
}

Task Immediate(int* n) {
    ++*n;
    co_return;
}

Task Throwing() {
    throw std::runtime_error("inner failed");
    // Never reached, but it makes this a coroutine. Without it the exception would leave the plain
    // call and not pass from the nested task to the awaiting one.
    co_return;
}

// Depth 2000 makes 2001 nested tasks, 2000 down to 0, and each adds one after the task inside it
// has ended.
Task Chain(int depth, int* n) {
    if (depth > 0) co_await Chain(depth - 1, n);
    ++*n;
}

// Entering and leaving nested tasks goes through the scheduler, not the call stack, so long
// runs of nested tasks that never wait and deep nesting both finish; a nested failure reaches
// the awaiting task.
TEST(Tasks, NestedTasksNeedNoStackPerEntryAndPassFailuresUp) {
    TestWorld world;
    auto* h = world.Create("H")->AddComponent<Host>();
    int n = 0;
    h->StartTask([](int* n) -> Task {
        for (int i = 0; i < 1000000; ++i) co_await Immediate(n);
    }(&n));
    // No frame has run yet: awaiting a task that never waits costs no frame, so the whole loop
    // ends inside StartTask.
    EXPECT_EQ(n, 1000000);

    int chained = 0;
    h->StartTask(Chain(2000, &chained));
    EXPECT_EQ(chained, 2001);

    std::string caught;
    h->StartTask([](std::string* caught) -> Task {
        try {
            co_await Throwing();
        } catch (const std::exception& e) {
            *caught = e.what();
        }
        // Waiting again after the catch shows that a nested failure leaves the awaiting task alive
        // and still scheduled.
        co_await NextFrame();
        *caught += ", then went on";
    }(&caught));
    world.Frames(2);
    EXPECT_EQ(caught, "inner failed, then went on");
}

TEST(Tasks, StopByHandleAndFailuresAreContained) {
    TestWorld world;
    auto* h = world.Create("H")->AddComponent<Host>();
    std::vector<std::string> log;
    TaskHandle handle = h->StartTask(Outer(&log));
    h->StopTask(handle);
    world.GameSeconds(1.0);
    // Only the two start lines: stopping Outer also ends the Inner it was waiting for, so "inner
    // end" never comes.
    EXPECT_EQ(log.size(), 2u);

    LogCapture capture;
    // Nothing catches this exception, so the scheduler has to log it as an error and let the
    // frames go on.
    h->StartTask([]() -> Task {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }());
    world.Frames(2);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));

    SceneObject* hidden = world.Create("Hidden");
    hidden->SetActive(false);
    auto* hh = hidden->AddComponent<Host>();
    // A task on a hidden object is refused with an empty handle and a warning.
    EXPECT_FALSE(hh->StartTask(Inner(&log)));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "inactive"));
}

TEST(Tasks, ATaskThatHidesItsOwnObjectEndsAtItsNextWait) {
    TestWorld world;
    SceneObject* o = world.Create("O");
    auto* h = o->AddComponent<Host>();
    int after = 0;
    h->StartTask([](SceneObject* self, int* after) -> Task {
        co_await NextFrame();
        self->SetActive(false);
        ++*after;  // runs: the task only ends at its next wait
        co_await NextFrame();
        ++*after;
    }(o, &after));
    // The first frame hides the object and counts once; a task that survived would count again in
    // the second.
    world.Frames(4);
    EXPECT_EQ(after, 1);
}

}  // namespace
