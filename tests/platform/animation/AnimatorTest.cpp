/*
 * Builds small animator rigs from JSON controllers, runs them frame by frame and checks the
 * resulting child transforms, states, events and warnings. Time is virtual and a frame lasts 0.25
 * s, a value that floats hold exactly, so results can be compared closely. The first pass shows a
 * state at time 0, so after n frames at normal speed it stands at (n - 1) x 0.25 s. SetBool and
 * Play change the pose at the next pass, so a frame has to run before the result is read. Tests
 * with a table of cases mostly build a fresh world per case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/RegisterAnimation.h"
#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// Sets a bool on the animator of its object during Update of one frame.
class BoolInUpdate : public Component {
public:
    std::string name;
    bool value = true;
    // Frames count from 1, so with the default 0 the bool is not set at all.
    uint64_t atFrame = 0;
    void Update() override {
        // Update comes before the animation pass of the same frame, so the animator sees the new
        // value in that very pass.
        if (Time::FrameCount() == atFrame) GetComponent<Animator>()->SetBool(name, value);
    }
};

// An empty component whose only use is its lifetime: event handlers are registered under an owner
// and stop when it is destroyed.
class Owner : public Component {};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        RegisterAnimationComponents();
        world.GetEngine().SetVirtualFrameSeconds(0.25);
        rig = world.Create("Rig");
        // Curves find their targets by path, so these names have to match the "path" entries in
        // the JSON of the tests.
        for (const char* name : {"Arm", "Leg", "Flash"}) world.GetScene().CreateObject(name, &rig->GetTransform());
    }

    Animator* Make(const std::string& json) {
        auto* a = rig->AddComponent<Animator>();
        a->controller = AnimatorController::FromJson(json, "test");
        return a;
    }
    Vec3 Pos(const char* child) { return rig->GetTransform().Find(child)->LocalPosition(); }

    testing_support::TestWorld world;
    SceneObject* rig = nullptr;
};

// Two constant poses: A puts the arm at x 0, B at x 10; IsB switches between them.
std::string TwoStates(float fadeSeconds) {
    const std::string d = std::to_string(fadeSeconds);
    // Neither state is named as the default, so the layer starts in A, the first one. Both
    // directions use the same fade.
    return R"({"parameters": [{"name": "IsB", "default": false}],
      "clips": {"A": {"curves": [{"path": "Arm", "component": "Transform", "property": "localPosition", "keys": [[0, 0, 0, 0]]}]},
                "B": {"curves": [{"path": "Arm", "component": "Transform", "property": "localPosition", "keys": [[0, 10, 0, 0]]}]}},
      "layers": [{"name": "Base", "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "IsB", "value": true}], "duration": )" +
           d + R"(},
                        {"from": "B", "to": "A", "conditions": [{"parameter": "IsB", "value": false}], "duration": )" +
           d + "}]}]}";
}

TEST_F(AnimatorTest, ClipMovesChildAlongItsKeys) {
    Make(R"({"clips": {"Move": {"curves": [{"path": "Arm", "component": "Transform", "property": "localPosition",
              "keys": [[0, 0, 0, 0], [1, 2, 0, 0], [2, 2, 4, 0]]}]}},
             "layers": [{"name": "Base", "states": [{"name": "Move", "clip": "Move"}]}]})");
    // The first pass shows the state at time 0; each frame adds 0.25 s.
    struct Case {
        int frame;
        // Frame 3 is 0.5 s, halfway to the key at 1 s, so x is 1. Frame 6 is 1.25 s, a quarter of
        // the way from y 0 to 4, so y is 1. Frame 15 is 3.5 s, past the last key, and the last
        // value holds.
        Vec3 expected;
    } cases[] = {{1, {0, 0, 0}}, {3, {1, 0, 0}}, {5, {2, 0, 0}}, {6, {2, 1, 0}}, {9, {2, 4, 0}}, {15, {2, 4, 0}}};
    int frame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        // The frame numbers are totals, so only the difference from the last case is run; the
        // cases must stay in rising order.
        world.Frames(c.frame - frame);
        frame = c.frame;
        EXPECT_FLOAT_EQ(Pos("Arm").x, c.expected.x);
        EXPECT_FLOAT_EQ(Pos("Arm").y, c.expected.y);
        EXPECT_FLOAT_EQ(Pos("Arm").z, c.expected.z);
    }
}

TEST_F(AnimatorTest, EventsFireOncePerPassOfTheirTimeInOrder) {
    struct Case {
        const char* name;
        bool loop;
        float speed;
        int frames;
        // At speed 6 a pass covers 1.5 s of a 1 s loop. Frame 2 goes from 0 to 1.5 and meets b at
        // 0.5, a at 1.0 and b at 1.5; frame 3 goes on to 3.0 and meets a, b, a.
        std::vector<std::string> expected;  // "frame:handler"
    } cases[] = {
        // Frames land exactly on 0.5 and 1.0: each fires once, the end event too.
        {"once", false, 1, 10, {"1:a", "3:b", "5:c"}},
        {"loop", true, 1, 10, {"1:a", "3:b", "5:a", "7:b", "9:a"}},
        // 1.5 s per pass: a pass spans a wrap and events keep time order across it.
        {"fast loop", true, 6, 3, {"1:a", "2:b", "2:a", "2:b", "3:a", "3:b", "3:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld w;
        w.GetEngine().SetVirtualFrameSeconds(0.25);
        SceneObject* o = w.Create("Crate");
        auto* owner = o->AddComponent<Owner>();
        auto* a = o->AddComponent<Animator>();
        a->speed = c.speed;
        // The looping clip has no event at its end, because the end of one round is time 0 of the
        // next, where a fires.
        const std::string events = c.loop ? R"([{"time": 0, "handler": "a"}, {"time": 0.5, "handler": "b"}])"
                                          : R"([{"time": 0, "handler": "a"}, {"time": 0.5, "handler": "b"},
                                                {"time": 1, "handler": "c"}])";
        a->controller = AnimatorController::FromJson(
            std::string(R"({"clips": {"Drop": {"duration": 1, "loop": )") + (c.loop ? "true" : "false") +
                R"(, "events": )" + events + R"(}}, "layers": [{"states": [{"name": "Drop", "clip": "Drop"}]}]})",
            "test");
        std::vector<std::string> got;
        // h is captured by value because the handler runs after this loop has ended; got is shared
        // by reference, to collect the calls of all three handlers in one order.
        for (const char* h : {"a", "b", "c"})
            a->AddEventHandler(owner, h, [&got, h](const AnimationEvent&) {
                got.push_back(std::to_string(Time::FrameCount()) + ":" + h);
            });
        w.Frames(c.frames);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(AnimatorTest, EventCarriesArgumentsAndStopsWithItsOwner) {
    auto* a = Make(R"({"clips": {"Tick": {"duration": 1, "loop": true,
              "events": [{"time": 0.5, "handler": "Step", "string": "left", "float": 2.5}]}},
             "layers": [{"states": [{"name": "Tick", "clip": "Tick"}]}]})");
    auto* owner = rig->AddComponent<Owner>();
    std::vector<std::pair<std::string, float>> got;
    a->AddEventHandler(owner, "Step",
                       [&](const AnimationEvent& e) { got.emplace_back(e.stringParameter, e.floatParameter); });
    // Three frames reach 0.5 s, the time of the event.
    world.Frames(3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, "left");
    EXPECT_FLOAT_EQ(got[0].second, 2.5f);

    // The frame after Destroy lets the removal finish before the log is captured. The four frames
    // that follow run from 1.0 to 1.75 s and pass the event again at 1.5 s, now without a handler.
    Destroy(owner);
    world.Frames(1);
    LogCapture log;
    world.Frames(4);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no handler for event \"Step\""));
}

TEST_F(AnimatorTest, BoolSetDuringUpdateDrivesTransitionThatPass) {
    struct Case {
        float fade;
        std::vector<float> armX;  // after frames 3, 4, 5, 6
        // While a fade runs, the animator already counts as in B. With 0.5 s the blend weight is
        // 0, 0.5 and 1 at frames 3, 4 and 5, so x goes 0, 5, 10, and the transition is over once
        // the weight reaches 1.
        std::vector<bool> inTransition;
    } cases[] = {
        {0, {10, 10, 10, 10}, {false, false, false, false}},
        {0.5f, {0, 5, 10, 10}, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fade " + std::to_string(c.fade));
        testing_support::TestWorld w;
        w.GetEngine().SetVirtualFrameSeconds(0.25);
        SceneObject* o = w.Create("Rig");
        SceneObject* arm = w.GetScene().CreateObject("Arm", &o->GetTransform());
        auto* a = o->AddComponent<Animator>();
        a->controller = AnimatorController::FromJson(TwoStates(c.fade), "test");
        auto* setter = o->AddComponent<BoolInUpdate>();
        setter->name = "IsB";
        setter->atFrame = 3;
        w.Frames(2);
        EXPECT_TRUE(a->IsInState("A"));
        EXPECT_FLOAT_EQ(arm->GetTransform().LocalPosition().x, 0);
        for (size_t i = 0; i < c.armX.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(3 + i));
            w.Frames(1);
            EXPECT_TRUE(a->IsInState("B"));
            EXPECT_FLOAT_EQ(arm->GetTransform().LocalPosition().x, c.armX[i]);
            EXPECT_EQ(a->IsInTransition(), c.inTransition[i]);
        }
        // And back when the bool clears.
        a->SetBool("IsB", false);
        // A fade back needs the same three passes, at 0, 0.25 and 0.5 s; without a fade a single
        // pass is enough.
        w.Frames(c.fade > 0 ? 3 : 1);
        EXPECT_TRUE(a->IsInState("A"));
        EXPECT_FLOAT_EQ(arm->GetTransform().LocalPosition().x, 0);
    }
}

TEST_F(AnimatorTest, ExitTimeAndAnyStateTransitions) {
    auto* a = Make(R"({"parameters": [{"name": "IsHit"}],
      "clips": {"Land": {"duration": 1}, "Idle": {"duration": 1, "loop": true}},
      "layers": [{"states": [{"name": "Land", "clip": "Land"}, {"name": "Idle", "clip": "Idle"}, {"name": "Hit", "clip": "Idle"}],
        "transitions": [{"from": "Land", "to": "Idle", "exitTime": 1},
                        {"from": "Any", "to": "Hit", "conditions": [{"parameter": "IsHit"}]}]}]})");
    world.Frames(4);  // Land at 0.75
    EXPECT_TRUE(a->IsInState("Land"));
    world.Frames(1);  // reaches 1.0
    EXPECT_TRUE(a->IsInState("Idle"));
    a->SetBool("IsHit", true);
    world.Frames(1);
    EXPECT_TRUE(a->IsInState("Hit"));
    // An Any-state transition does not restart the state it leads to while the bool holds.
    world.Frames(2);
    // Hit was entered at time 0 and two frames add 0.5 s of a 1 s clip. Had the Any transition
    // fired again on each pass, the time would be back at 0.
    EXPECT_FLOAT_EQ(a->CurrentNormalizedTime(), 0.5f);
    EXPECT_TRUE(a->GetBool("IsHit"));
}

TEST_F(AnimatorTest, UnknownParameterWarnsAndIsIgnored) {
    auto* a = Make(TwoStates(0));
    LogCapture log;
    a->SetBool("IsJump", true);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no parameter \"IsJump\""));
    EXPECT_FALSE(a->GetBool("IsJump"));
    ASSERT_EQ(a->Parameters().size(), 1u);
    EXPECT_EQ(a->Parameters()[0].name, "IsB");
    EXPECT_EQ(a->Parameters()[0].type, AnimatorParameterType::Bool);
}

TEST_F(AnimatorTest, PlayByNameQualifiedNameAndWithoutRestart) {
    const std::string json = R"({
      "clips": {"Walk": {"duration": 2, "curves": [{"path": "Arm", "component": "Transform", "property": "localPosition",
                  "keys": [[0, 0, 0, 0], [2, 8, 0, 0]]}]},
                "Wave": {"duration": 1, "curves": [{"path": "Leg", "component": "Transform", "property": "localPosition",
                  "keys": [[0, 0, 0, 0], [1, 0, 4, 0]]}]}},
      "layers": [{"name": "Base", "states": [{"name": "Idle"}, {"name": "Walk", "clip": "Walk"}]},
                 {"name": "Upper", "weight": 1, "states": [{"name": "Rest"}, {"name": "Wave", "clip": "Wave"}]}]})";
    struct Case {
        const char* name;
        std::string first;  // played once Walk has run for 0.5 s
        // -1 names no particular layer and lets the search reach later ones, as it does for Wave.
        int layer;
        // Normalised, so 0.75 of the 2 s Walk clip is 1.5 s and x 6. Minus infinity stands for no
        // given time: a state already playing goes on, and a new one starts at 0.
        float time;
        // Walk moves the arm 4 units per second. It stood at 0.5 s before the second Play, so one
        // frame later, if left alone, it is at 0.75 s and x 3. Playing Wave on the Upper layer
        // leaves it running.
        float armX, legY;  // one frame later
    } cases[] = {
        {"same state keeps its time", "Walk", -1, -std::numeric_limits<float>::infinity(), 3, 0},
        {"same state restarts at 0", "Walk", 0, 0, 0, 0},
        {"starts at a normalised time", "Walk", -1, 0.75f, 6, 0},
        {"qualified name", "Upper.Wave", -1, -std::numeric_limits<float>::infinity(), 3, 0},
        {"found on a later layer", "Wave", -1, 0.5f, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld w;
        w.GetEngine().SetVirtualFrameSeconds(0.25);
        SceneObject* o = w.Create("Rig");
        SceneObject* arm = w.GetScene().CreateObject("Arm", &o->GetTransform());
        SceneObject* leg = w.GetScene().CreateObject("Leg", &o->GetTransform());
        auto* a = o->AddComponent<Animator>();
        a->controller = AnimatorController::FromJson(json, "test");
        a->Play("Walk");
        w.Frames(3);  // Walk at 0.5 s
        a->Play(c.first, c.layer, c.time);
        EXPECT_FALSE(a->IsInState("Upper.Wave"));  // switches at the next pass, not now
        w.Frames(1);
        EXPECT_FLOAT_EQ(arm->GetTransform().LocalPosition().x, c.armX);
        EXPECT_FLOAT_EQ(leg->GetTransform().LocalPosition().y, c.legY);
        EXPECT_TRUE(a->IsInState(c.first));
    }
    auto* a = Make(json);
    LogCapture log;
    a->Play("Run");
    // Wave exists, but on Upper. A qualified name is looked up on its own layer only, so this is
    // the second of the two warnings.
    a->Play("Base.Wave");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("no state \"Run\""));
}

TEST_F(AnimatorTest, LayerWeightBlendsOverrideLayerInsideItsMask) {
    const std::string json = R"({
      "clips": {"Stand": {"curves": [{"path": "Arm", "component": "Transform", "property": "localPosition", "keys": [[0, 2, 0, 0]]},
                                     {"path": "Leg", "component": "Transform", "property": "localPosition", "keys": [[0, 2, 0, 0]]}]},
                "Aim": {"curves": [{"path": "Arm", "component": "Transform", "property": "localPosition", "keys": [[0, 10, 0, 0]]},
                                   {"path": "Leg", "component": "Transform", "property": "localPosition", "keys": [[0, 10, 0, 0]]}]},
                "Sway": {"duration": 1, "curves": [{"path": "Arm", "component": "Transform", "property": "localPosition",
                                   "keys": [[0, 1, 0, 0], [1, 5, 0, 0]]}]}},
      "layers": [{"name": "Base", "states": [{"name": "Stand", "clip": "Stand"}]},
                 {"name": "Hand", "weight": 0, "mask": ["Arm"], "states": [{"name": "Aim", "clip": "Aim"}]},
                 {"name": "Breath", "weight": 0, "blending": "additive", "states": [{"name": "Sway", "clip": "Sway"}]}]})";
    struct Case {
        float hand, breath;
        // Hand at 0.25 gives 2 + 0.25 x (10 - 2) = 4 for the arm. The leg stays at 2 even at full
        // weight, because the mask lists only the arm although the Aim clip moves both.
        float armX, legX;
    } cases[] = {
        {0, 0, 2, 2},
        {0.25f, 0, 4, 2},
        {1, 0, 10, 2},
        // Additive: adds weight x (value - first frame) = 0.5 x (3 - 1) at 0.5 s.
        {0, 0.5f, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hand " + std::to_string(c.hand) + " breath " + std::to_string(c.breath));
        testing_support::TestWorld w;
        w.GetEngine().SetVirtualFrameSeconds(0.25);
        SceneObject* o = w.Create("Rig");
        SceneObject* arm = w.GetScene().CreateObject("Arm", &o->GetTransform());
        SceneObject* leg = w.GetScene().CreateObject("Leg", &o->GetTransform());
        auto* a = o->AddComponent<Animator>();
        a->controller = AnimatorController::FromJson(json, "test");
        ASSERT_EQ(a->GetLayerIndex("Hand"), 1);
        a->SetLayerWeight(a->GetLayerIndex("Hand"), c.hand);
        a->SetLayerWeight(2, c.breath);
        a->SetLayerWeight(0, 0.1f);  // the base layer always counts fully
        // Three frames bring the Sway clip to 0.5 s, where its value is 3.
        w.Frames(3);
        EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1);
        EXPECT_FLOAT_EQ(arm->GetTransform().LocalPosition().x, c.armX);
        EXPECT_FLOAT_EQ(leg->GetTransform().LocalPosition().x, c.legX);
    }
}

TEST_F(AnimatorTest, DisabledAnimatorLeavesThePoseAndRestartsWhenEnabled) {
    auto* a = Make(TwoStates(0));
    world.Frames(1);
    a->SetBool("IsB", true);
    world.Frames(1);
    ASSERT_FLOAT_EQ(Pos("Arm").x, 10);

    a->SetEnabled(false);
    rig->GetTransform().Find("Arm")->SetLocalPosition({-3, 1, 0});  // a ragdoll takes over
    world.Frames(5);
    // An animator still at work would have put the arm back at x 10.
    EXPECT_EQ(Pos("Arm"), Vec3(-3, 1, 0));

    // Enabling starts the state machine afresh and puts the parameters back to their defaults. IsB
    // must go back to false too, or the first pass would move straight on to B.
    a->SetEnabled(true);
    world.Frames(1);
    EXPECT_TRUE(a->IsInState("A"));
    EXPECT_FALSE(a->GetBool("IsB"));
    EXPECT_FLOAT_EQ(Pos("Arm").x, 0);
}

TEST_F(AnimatorTest, ScreenShownAgainReturnsToItsRestPose) {
    auto* a = Make(R"({"clips": {"Exit": {"duration": 0.5, "curves": [{"path": "Arm", "component": "Transform",
              "property": "localScale", "keys": [[0, 1, 1, 1], [0.5, 0, 0, 0]]}]}},
             "layers": [{"states": [{"name": "Idle"}, {"name": "Exit", "clip": "Exit"}]}]})");
    world.Frames(1);
    a->Play("Exit");
    world.Frames(3);
    ASSERT_EQ(rig->GetTransform().Find("Arm")->LocalScale(), Vec3(0.0f));
    rig->SetActive(false);
    world.Frames(1);
    rig->SetActive(true);
    world.Frames(1);
    EXPECT_TRUE(a->IsInState("Idle"));
    // Idle has no clip and so writes no scale. The 1 has to come from the animator putting its
    // animated properties back to the rest pose; without that the arm would stay shrunk to
    // nothing.
    EXPECT_EQ(rig->GetTransform().Find("Arm")->LocalScale(), Vec3(1.0f));
}

TEST_F(AnimatorTest, ActiveCurveHidesAndShowsAnObject) {
    Make(R"({"clips": {"Blink": {"duration": 1, "loop": true, "curves": [{"path": "Flash", "component": "SceneObject",
              "property": "active", "keys": [[0, 1], [0.5, 0]]}]}},
             "layers": [{"states": [{"name": "Blink", "clip": "Blink"}]}]})");
    SceneObject& flash = rig->GetTransform().Find("Flash")->GetSceneObject();
    // The keys are 1 at 0 s and 0 at 0.5 s. The object stays shown at 0.25 s and hides exactly at
    // 0.5 s; at 1.0 s the loop is back at its start and it shows again.
    const bool expected[] = {true, true, false, false, true, true, false};  // t = 0, 0.25 ... 1.5
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        world.Frames(1);
        EXPECT_EQ(flash.ActiveSelf(), expected[i]);
    }
}

TEST_F(AnimatorTest, UnscaledAnimatorRunsAtTimeScaleZero) {
    const char* json =
        R"({"clips": {"Slide": {"curves": [{"path": "Arm", "component": "Transform", "property": "localPosition",
              "keys": [[0, 0, 0, 0], [1, 4, 0, 0]]}]}}, "layers": [{"states": [{"name": "Slide", "clip": "Slide"}]}]})";
    for (bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled ? "unscaled" : "scaled");
        testing_support::TestWorld w;
        w.GetEngine().SetVirtualFrameSeconds(0.25);
        SceneObject* o = w.Create("Screen");
        SceneObject* arm = w.GetScene().CreateObject("Arm", &o->GetTransform());
        auto* a = o->AddComponent<Animator>();
        a->unscaledTime = unscaled;
        a->controller = AnimatorController::FromJson(json, "test");
        Time::SetTimeScale(0);
        w.Frames(3);
        // Unscaled, three frames reach 0.5 s, which at 4 units per second is x 2. Scaled, the clip
        // stays at time 0.
        EXPECT_FLOAT_EQ(arm->GetTransform().LocalPosition().x, unscaled ? 2.0f : 0.0f);
    }
}

}  // namespace
