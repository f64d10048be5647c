// Controllers as content: loading from resources and templates, bad content, custom
// animated properties, and the IK pass with the look-at.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/animation/AnimatedProperties.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/RegisterAnimation.h"
#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// A component with one animatable value, standing in for what other modules register.
class Glow : public Component {
public:
    float level = 0;
};

// Records the frame and layer of each OnAnimatorIK call and, on one chosen layer, passes its
// public fields on as the look-at request. Tests set the fields before running frames, so it needs
// no code per case.
class IKProbe : public Component {
public:
    int lookLayer = 0;
    Vec3 target{0.0f};
    float weight = 1, body = 0, head = 1, clamp = 0;
    std::vector<std::pair<uint64_t, int>> calls;
    void OnAnimatorIK(int layer) override {
        // Recorded before the layer check, so calls also lists the layers on which no look is set.
        calls.emplace_back(Time::FrameCount(), layer);
        if (layer != lookLayer) return;
        Animator* a = GetComponent<Animator>();
        a->SetLookAtPosition(target);
        a->SetLookAtWeight(weight, body, head, 0, clamp);
    }
};

// The folders are made first because ofstream does not create them. The stream is a temporary, so
// the file is flushed and closed when the statement ends and can be read straight after.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

TEST(AnimatorContent, ControllerWithErrorsLogsAndLoadsTheRest) {
    RegisterAnimationComponents();
    testing_support::TestWorld world;
    world.GetEngine().SetVirtualFrameSeconds(0.25);
    LogCapture log;
    // Mistakes sit beside valid entries here. Of the parameters only the first IsRun survives:
    // Speed is no bool and the second IsRun is a duplicate. The second Idle is dropped, while Run
    // stays although its clip is unknown. Three of the four transitions go: one names the unknown
    // state Jump, one the unknown parameter IsFly, and one has neither a condition nor an exit
    // time.
    auto controller = AnimatorController::FromJson(R"({
      "parameters": [{"name": "IsRun"}, {"name": "Speed", "type": "float"}, {"name": "IsRun"}],
      "clips": {"Good": {"curves": [
          {"path": "Arm", "component": "Transform", "property": "localPosition", "keys": [[0, 1, 2, 3]]},
          {"path": "Missing/Bone", "component": "Transform", "property": "localPosition", "keys": [[0, 5, 5, 5]]},
          {"path": "Arm", "component": "Transform", "property": "localScale", "keys": [[0, 1, 1], [1, 2]]},
          {"path": "Arm", "component": "Transform", "property": "glow", "keys": [[0, 1]]},
          {"path": "Arm", "component": "Transform", "property": "localScale", "keys": [[0, 2]]}]}},
      "layers": [{"name": "Base", "defaultState": "Nope",
        "states": [{"name": "Idle", "clip": "Good"}, {"name": "Run", "clip": "NoSuchClip"}, {"name": "Idle"}],
        "transitions": [{"from": "Idle", "to": "Jump", "conditions": [{"parameter": "IsRun"}]},
                        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "IsFly"}]},
                        {"from": "Idle", "to": "Run"},
                        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "IsRun"}]}]}]})",
                                                   "Animators/Broken");
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->Parameters().size(), 1u);
    ASSERT_EQ(controller->Layers().size(), 1u);
    EXPECT_EQ(controller->Layers()[0].states.size(), 2u);
    EXPECT_EQ(controller->Layers()[0].transitions.size(), 1u);

    SceneObject* rig = world.Create("Rig");
    world.GetScene().CreateObject("Arm", &rig->GetTransform());
    auto* a = rig->AddComponent<Animator>();
    a->controller = controller;
    world.Frames(1);
    // No state is called "Nope", so the layer starts in Idle, its first state. The Good clip still
    // moves the arm by its one usable curve, although the other four are rejected.
    EXPECT_EQ(rig->GetTransform().Find("Arm")->LocalPosition(), Vec3(1, 2, 3));
    a->SetBool("IsRun", true);
    world.Frames(1);
    EXPECT_TRUE(a->IsInState("Run"));

    // Fragments rather than whole messages, so the wording around them may change. The capture was
    // opened before FromJson and spans the frames too, because an error such as the missing path
    // needs a rig to show up.
    const char* expected[] = {
        "parameter 1 (Speed): only bool parameters",
        "parameter \"IsRun\" is declared twice",
        "key 1 has 1 values, the first has 2",
        "unknown default state \"Nope\"",
        "unknown clip \"NoSuchClip\"",
        "state \"Idle\" is declared twice",
        "(Idle -> Jump): unknown state \"Jump\"",
        "unknown parameter \"IsFly\"",
        "has neither conditions nor an exit time",
        "\"Missing/Bone\" Transform.localPosition: no object at that path",
        "Transform.glow: no such animated property",
        "keys have 1 values, the property takes 3",
    };
    for (const char* fragment : expected) {
        SCOPED_TRACE(fragment);
        EXPECT_TRUE(log.Contains(LogLevel::Error, fragment));
    }
    EXPECT_TRUE(log.Contains("Animators/Broken"));
}

TEST(AnimatorContent, TemplateNamesControllerAssetAndCloneAnimatesOnItsOwn) {
    RegisterAnimationComponents();
    // The component type and its property are registered before the JSON below is loaded, since
    // the template names the type "Glow" and the clip names the property "level". The 1 in the
    // second call is the number of floats that both functions handle.
    ComponentRegistry::Register<Glow>("Glow");
    AnimatedProperties::Register(
        "Glow", "level", 1, [](Component& c, const float* v) { static_cast<Glow&>(c).level = v[0]; },
        [](Component& c, float* out) { out[0] = static_cast<Glow&>(c).level; });

    // Declared before the world, so it is destroyed after it and the files last as long as the
    // world that reads them.
    testing_support::TempDir assets;
    // Assets are named by their path below Resources without the extension: the controller asks
    // for "Clips/Open" and the template for "Animators/Door".
    WriteFile(assets.Path() / "Resources/Clips/Open.clip.json", R"({"duration": 1, "curves": [
        {"path": "Panel", "component": "Transform", "property": "localRotation", "keys": [[0, 0, 0, 0], [1, 0, 90, 0]]},
        {"path": "Panel", "component": "Glow", "property": "level", "keys": [[0, 0], [1, 1]]}]})");
    WriteFile(assets.Path() / "Resources/Animators/Door.controller.json", R"({
        "parameters": [{"name": "IsOpen"}],
        "layers": [{"name": "Base", "states": [{"name": "Shut"}, {"name": "Open", "clip": "Clips/Open"}],
                    "transitions": [{"from": "Shut", "to": "Open", "conditions": [{"parameter": "IsOpen"}]}]}]})");
    testing_support::TestWorld world(assets.Path());
    world.GetEngine().SetVirtualFrameSeconds(0.25);
    SceneObject* door = world.FromJson(R"({"name": "Door",
        "components": [{"type": "Animator", "controller": "Animators/Door", "headBone": "Panel"}],
        "children": [{"name": "Panel", "components": [{"type": "Glow"}]}]})");
    ASSERT_TRUE(door);
    auto* a = door->GetComponent<Animator>();
    ASSERT_TRUE(a && a->controller);
    EXPECT_EQ(a->controller->ResourcePath(), "Animators/Door");
    Transform* panel = door->GetTransform().Find("Panel");
    EXPECT_EQ(a->headBone.Get(), panel);

    // The first pass enters Open at time 0 and the next two add 0.25 s each, so the clip stands
    // halfway: 45 of 90 degrees and level 0.5.
    a->SetBool("IsOpen", true);
    world.Frames(3);  // Open at 0.5 s
    EXPECT_NEAR(panel->LocalEulerAngles().y, 45, 1e-3);
    EXPECT_FLOAT_EQ(panel->GetComponent<Glow>()->level, 0.5f);

    // The clone gets the controller but starts its own state machine.
    SceneObject* copy = world.GetScene().Instantiate(*door);
    auto* b = copy->GetComponent<Animator>();
    Transform* copyPanel = copy->GetTransform().Find("Panel");
    EXPECT_EQ(b->controller, a->controller);
    // The head bone must point into the copy's own children; left on the original's panel, it
    // would tie the copy to another object's bone.
    EXPECT_EQ(b->headBone.Get(), copyPanel);
    world.Frames(1);
    EXPECT_TRUE(b->IsInState("Shut"));
    EXPECT_TRUE(a->IsInState("Open"));
    EXPECT_NEAR(panel->LocalEulerAngles().y, 67.5, 1e-3);
}

// Plain pointers into objects owned by the test's world, so a rig must not be used after its world
// is gone.
struct LookRig {
    SceneObject* root;
    Transform *spine, *chest, *neck, *head;
    Animator* animator;
    IKProbe* probe;
};

LookRig MakeLookRig(testing_support::TestWorld& world) {
    LookRig r;
    Scene& s = world.GetScene();
    r.root = world.Create("Body");
    r.spine = &s.CreateObject("Spine", &r.root->GetTransform())->GetTransform();
    r.chest = &s.CreateObject("Chest", r.spine)->GetTransform();
    r.neck = &s.CreateObject("Neck", r.chest)->GetTransform();
    r.head = &s.CreateObject("Head", r.neck)->GetTransform();
    r.spine->SetLocalPosition({0, 1, 0});
    r.chest->SetLocalPosition({0, 0.5f, 0});
    r.neck->SetLocalPosition({0, 0.3f, 0});
    r.head->SetLocalPosition({0, 0.2f, 0});  // head at (0, 2, 0), facing +Z
    r.animator = r.root->AddComponent<Animator>();
    // Layers 0 and 2 ask for an IK pass and layer 1 does not. The states have no clips, so any
    // turn measured on a bone comes from the look-at alone.
    r.animator->controller = AnimatorController::FromJson(R"({"layers": [
        {"name": "Base", "ikPass": true, "states": [{"name": "Stand"}]},
        {"name": "Legs", "states": [{"name": "Walk"}]},
        {"name": "Upper", "ikPass": true, "states": [{"name": "Aim"}]}]})",
                                                          "test");
    r.animator->headBone = r.head;
    r.animator->neckBone = r.neck;
    r.animator->chestBone = r.chest;
    r.animator->spineBone = r.spine;
    r.probe = r.root->AddComponent<IKProbe>();
    return r;
}

float AngleTo(const Transform& bone, const Vec3& target) {
    return math::Angle(bone.Forward(), target - bone.Position());
}

TEST(AnimatorContent, IKPassRunsOncePerIKLayerOnTheAnimatorsObject) {
    RegisterAnimationComponents();
    testing_support::TestWorld world;
    LookRig r = MakeLookRig(world);
    auto* elsewhere = world.Create("Other")->AddComponent<IKProbe>();
    r.probe->weight = 0;
    world.Frames(2);
    // Frames count from 1, and the layers come in order within a frame: 0, then 2, with layer 1
    // skipped.
    const std::vector<std::pair<uint64_t, int>> expected = {{1, 0}, {1, 2}, {2, 0}, {2, 2}};
    EXPECT_EQ(r.probe->calls, expected);
    EXPECT_TRUE(elsewhere->calls.empty());

    LogCapture log;
    r.animator->SetLookAtWeight(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "only inside OnAnimatorIK"));
}

TEST(AnimatorContent, LookAtTurnsHeadTowardTargetByWeightWithinClamp) {
    RegisterAnimationComponents();
    // The rig faces +Z. A target at +X is 90 degrees off, so half weight leaves 45. The target at
    // (1000, 2, -1000) is 135 degrees off; clamp 0.5 allows a turn of 90, which leaves 45. With
    // body 1 the chest takes 45 of the 90 degrees and the head the rest.
    struct Case {
        const char* name;
        Vec3 target;
        float weight, body, clamp;
        float headAngle, chestAngle;  // degrees left between the bone's forward and the target
    } cases[] = {
        // Targets are far away, so every bone of the chain sees them in the same direction.
        {"weight 0", {1000, 2, 0}, 0, 0, 0, 90, 90},
        {"half weight", {1000, 2, 0}, 0.5f, 0, 0, 45, 90},
        {"full weight", {1000, 2, 0}, 1, 0, 0, 0, 90},
        {"clamp 1 never looks", {1000, 2, 0}, 1, 0, 1, 90, 90},
        {"clamp 0.5 stops at 90 degrees", {1000, 2, -1000}, 1, 0, 0.5f, 45, 135},
        {"body takes half", {1000, 2, 0}, 1, 1, 0, 0, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld world;
        LookRig r = MakeLookRig(world);
        r.probe->lookLayer = 2;
        r.probe->target = c.target;
        r.probe->weight = c.weight;
        r.probe->body = c.body;
        r.probe->clamp = c.clamp;
        world.Frames(1);
        EXPECT_NEAR(AngleTo(*r.head, c.target), c.headAngle, 0.5);
        // The tolerance covers the height difference: the chest at 1.5 is half a unit below the
        // target, about 0.03 degrees at distance 1000.
        EXPECT_NEAR(AngleTo(*r.chest, c.target), c.chestAngle, 0.5);
        // Each pass starts again from the animated pose: the turn does not add up.
        world.Frames(4);
        EXPECT_NEAR(AngleTo(*r.head, c.target), c.headAngle, 0.5);
    }
}

}  // namespace
