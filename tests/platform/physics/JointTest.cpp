/*
 * Checks character joints between two rigid bodies, or between a body and the world, in a running
 * simulation. Tests set plain fields on a joint, let a physics step build it, then read back its
 * state or measure the bodies after many steps of 0.02 s. They cover restoring a destroyed joint,
 * twist limits, breaking, and figures that change from kinematic animation to a falling ragdoll.
 * Step hooks move or spin things while the simulation runs. Destroyed joints and objects go away
 * only with a later step or frame, so one is run before the scene is used again.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/log/Log.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;
using physics_test::PhysicsFixture;
using physics_test::StepHook;

namespace {

class Joints : public PhysicsFixture {};

// Compares by distance, so a difference in any direction counts; the label goes into the trace
// because several vectors are checked in a row.
void ExpectSameVec(const Vec3& a, const Vec3& b, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-4f);
}

// The settings a ragdoll keeps while its joints are removed.
struct Captured {
    Ref<RigidBody> connectedBody;
    Vec3 anchor, axis, connectedAnchor, swingAxis;
    bool autoConfigure;
    SoftJointLimit low, high, swing1, swing2;
    float breakForce, breakTorque;
    bool enableCollision;

    // Copies the settings out, so they stay valid after the joint is destroyed. World anchors and
    // axes are not among them; the new joint has to work those out again from the local values.
    explicit Captured(const CharacterJoint& j)
        : connectedBody(j.connectedBody),
          anchor(j.anchor),
          axis(j.axis),
          connectedAnchor(j.connectedAnchor),
          swingAxis(j.swingAxis),
          autoConfigure(j.autoConfigureConnectedAnchor),
          low(j.lowTwistLimit),
          high(j.highTwistLimit),
          swing1(j.swing1Limit),
          swing2(j.swing2Limit),
          breakForce(j.breakForce),
          breakTorque(j.breakTorque),
          enableCollision(j.enableCollision) {}
    // Only writes fields, so it has to run before the physics step that builds the new joint from
    // them.
    void Restore(CharacterJoint& j) const {
        j.connectedBody = connectedBody;
        j.anchor = anchor;
        j.axis = axis;
        j.autoConfigureConnectedAnchor = autoConfigure;
        j.connectedAnchor = connectedAnchor;
        j.swingAxis = swingAxis;
        j.lowTwistLimit = low;
        j.highTwistLimit = high;
        j.swing1Limit = swing1;
        j.swing2Limit = swing2;
        j.breakForce = breakForce;
        j.breakTorque = breakTorque;
        j.enableCollision = enableCollision;
    }
};

// A kinematic root with one dynamic arm. The four limits all differ, so a mix-up between low and
// high twist or between the two swings shows in the test.
const char* kRig = R"({
  "name": "Rig",
  "components": [{"type": "RigidBody", "isKinematic": true}],
  "children": [{
    "name": "Arm", "position": [0, 2, 0],
    "components": [
      {"type": "RigidBody", "useGravity": false, "mass": 2},
      {"type": "BoxCollider", "size": [0.3, 1, 0.3], "center": [0, -0.5, 0]},
      {"type": "CharacterJoint", "connectedBody": "", "anchor": [0, 0.5, 0], "axis": [0, 1, 0],
       "swingAxis": [0, 0, 1], "lowTwistLimit": {"limit": -30}, "highTwistLimit": {"limit": 50},
       "swing1Limit": {"limit": 20, "contactDistance": 2}, "swing2Limit": {"limit": 10, "bounciness": 0.5},
       "breakForce": 5000}
    ]
  }]
})";

TEST_F(Joints, RemovedAndReAddedJointRestoresItsLimitsAndAxes) {
    SceneObject* rig = world.FromJson(kRig);
    ASSERT_NE(rig, nullptr);
    SceneObject* arm = rig->GetTransform().Find("Arm") ? &rig->GetTransform().Find("Arm")->GetSceneObject() : nullptr;
    ASSERT_NE(arm, nullptr);
    world.PhysicsSteps(2);
    CharacterJoint* j = arm->GetComponent<CharacterJoint>();
    ASSERT_NE(j, nullptr);
    const CharacterJoint::State before = j->GetState();
    ASSERT_TRUE(before.linked);
    EXPECT_FALSE(before.toWorld);
    EXPECT_EQ(j->connectedBody.Get(), rig->GetComponent<RigidBody>());
    EXPECT_FLOAT_EQ(before.lowTwist, -30);
    EXPECT_FLOAT_EQ(before.highTwist, 50);
    EXPECT_NEAR(before.swing1, 20, 1e-3f);
    EXPECT_NEAR(before.swing2, 10, 1e-3f);
    // The arm stands at y = 2 and its anchor is 0.5 above that. The root sits unturned at the
    // origin, so the connected side has the same numbers.
    ExpectSameVec(before.worldAnchor, Vec3(0, 2.5f, 0), "anchor");
    ExpectSameVec(before.connectedWorldAnchor, Vec3(0, 2.5f, 0), "connected anchor");
    ExpectSameVec(before.worldAxis, Vec3(0, 1, 0), "twist axis");
    ExpectSameVec(before.worldSwingAxis, Vec3(0, 0, 1), "swing axis");
    ExpectSameVec(j->connectedAnchor, Vec3(0, 2.5f, 0), "computed connected anchor");

    const Captured saved(*j);
    // From here on j must not be used; the step carries out the destruction, and the null check
    // confirms it.
    scene().Destroy(j);
    world.PhysicsSteps(1);
    EXPECT_EQ(arm->GetComponent<CharacterJoint>(), nullptr);

    auto* again = arm->AddComponent<CharacterJoint>();
    saved.Restore(*again);
    world.PhysicsSteps(1);
    const CharacterJoint::State after = again->GetState();
    ASSERT_TRUE(after.linked);
    EXPECT_FLOAT_EQ(after.lowTwist, before.lowTwist);
    EXPECT_FLOAT_EQ(after.highTwist, before.highTwist);
    EXPECT_FLOAT_EQ(after.swing1, before.swing1);
    EXPECT_FLOAT_EQ(after.swing2, before.swing2);
    ExpectSameVec(after.worldAnchor, before.worldAnchor, "anchor");
    ExpectSameVec(after.connectedWorldAnchor, before.connectedWorldAnchor, "connected anchor");
    ExpectSameVec(after.worldAxis, before.worldAxis, "twist axis");
    ExpectSameVec(after.worldSwingAxis, before.worldSwingAxis, "swing axis");
    EXPECT_EQ(again->swing2Limit.bounciness, 0.5f);

    // Rebuilt later on a turned and moved rig, the axes and anchors are the local ones.
    scene().Destroy(again);
    world.PhysicsSteps(1);
    // A quarter turn about y carries the local swing axis z onto world x, while the twist axis y
    // and the anchor's height do not change; the anchor only moves 3 along x.
    rig->GetTransform().SetPositionAndRotation(Vec3(3, 0, 0), math::Euler(Vec3(0, 90, 0)));
    saved.Restore(*arm->AddComponent<CharacterJoint>());
    world.PhysicsSteps(1);
    const CharacterJoint::State turned = arm->GetComponent<CharacterJoint>()->GetState();
    ASSERT_TRUE(turned.linked);
    ExpectSameVec(turned.worldAnchor, Vec3(3, 2.5f, 0), "anchor");
    ExpectSameVec(turned.worldAxis, Vec3(0, 1, 0), "twist axis");
    ExpectSameVec(turned.worldSwingAxis, Vec3(1, 0, 0), "swing axis");
}

// The arm is driven against one limit and then the other. Unhindered, 2 rad/s would turn it 229°
// in 100 steps and 344° back in 150, far more than any range in the table, so both ends are
// reached.
TEST_F(Joints, TwistStaysBetweenItsLowAndHighLimits) {
    struct Case {
        float low, high;
    };
    const Case cases[] = {{-20, 70}, {-60, 10}, {-45, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "twist " << c.low << ".." << c.high);
        SceneObject* arm = Make("Arm", Vec3(0.5f, 3, 0));
        RigidBody* rb = Body(arm, false, false);
        Box(arm, Vec3(1, 0.2f, 0.2f));
        auto* j = arm->AddComponent<CharacterJoint>();
        // Puts the pivot at the arm's inner end, world (0, 3, 0); without a connected body the
        // other side is the world.
        j->anchor = Vec3(-0.5f, 0, 0);
        j->lowTwistLimit.limit = c.low;
        j->highTwistLimit.limit = c.high;
        float spin = 2.0f, lowest = 0, highest = 0;
        auto* hook = arm->AddComponent<StepHook>();
        hook->run = [&] {
            const Quat q = rb->Rotation();
            // Gives the twist about x as an angle: at 70° q.x is sin 35° and q.w is cos 35°, so
            // atan2 yields 35° and doubling yields 70°. This holds while the arm turns about x
            // alone.
            const float twist = 2.0f * std::atan2(q.x, q.w) * math::RAD2DEG;
            lowest = std::min(lowest, twist);
            highest = std::max(highest, twist);
            // Set again in each step, since the limit takes the speed away. The lambda holds spin
            // by reference, so changing it below reverses the drive.
            rb->SetAngularVelocity(Vec3(spin, 0, 0));
        };
        world.PhysicsSteps(100);
        spin = -2.0f;
        world.PhysicsSteps(150);
        EXPECT_NEAR(highest, c.high, 4.0f);
        EXPECT_NEAR(lowest, c.low, 4.0f);
        // Held at the anchor the whole time.
        EXPECT_NEAR(glm::length(j->GetState().worldAnchor - Vec3(0, 3, 0)), 0.0f, 0.02f);
        scene().Destroy(arm);
        world.Frames(1);
    }
}

// First the bones are kinematic and have to keep their offsets while the root moves; then they
// turn into a ragdoll that must fall without taking the root along.
TEST_F(Joints, FigureFollowsItsMovingRootThenCollapsesAsOne) {
    Floor();
    SceneObject* root = Make("Root", Vec3(0, 3, 0));
    RigidBody* rootBody = Body(root, true);
    // hips → spine → head, each a body with its collider, nested under the root.
    struct Bone {
        const char* name;
        Vec3 local;
        float height;
    };
    const Bone layout[] = {
        {"Hips", Vec3(0, 0, 0), 0.4f}, {"Spine", Vec3(0, 0.5f, 0), 0.5f}, {"Head", Vec3(0, 0.6f, 0), 0.3f}};
    std::vector<SceneObject*> bones;
    Transform* parent = &root->GetTransform();
    for (const Bone& b : layout) {
        SceneObject* o = Make(b.name, b.local, parent);
        Body(o, true, false);
        BoxCollider* c = Box(o, Vec3(0.3f, b.height, 0.2f));
        c->SetCenter(Vec3(0, b.height / 2, 0));
        c->SetIsTrigger(true);
        c->SetEnabled(false);
        bones.push_back(o);
        parent = &o->GetTransform();
    }
    auto offsetOf = [&](SceneObject* bone) {
        return bone->GetComponent<RigidBody>()->Position() - rootBody->Position();
    };
    std::vector<Vec3> offsets;
    world.PhysicsSteps(1);
    for (SceneObject* b : bones) offsets.push_back(offsetOf(b));

    auto* hook = root->AddComponent<StepHook>();
    hook->run = [root] { root->GetTransform().Translate(Vec3(0.05f, 0, 0), true); };
    world.PhysicsSteps(40);
    hook->run = nullptr;
    world.PhysicsSteps(1);
    EXPECT_NEAR(root->GetTransform().Position().x, 2.0f, 1e-4f);
    for (size_t i = 0; i < bones.size(); ++i) {
        SCOPED_TRACE(bones[i]->Name());
        EXPECT_NEAR(glm::length(offsetOf(bones[i]) - offsets[i]), 0.0f, 1e-4f);
    }

    // Ragdoll on: joints to the parent bone, solid colliders, dynamic bodies with gravity.
    for (size_t i = 0; i < bones.size(); ++i) {
        // The hips get no joint, so nothing ties the figure to the root, which has to stay at its
        // height of 3.
        if (i > 0) {
            auto* j = bones[i]->AddComponent<CharacterJoint>();
            j->connectedBody = bones[i - 1]->GetComponent<RigidBody>();
        }
        auto* c = bones[i]->GetComponent<BoxCollider>();
        c->SetIsTrigger(false);
        c->SetEnabled(true);
        auto* rb = bones[i]->GetComponent<RigidBody>();
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
    }
    world.PhysicsSteps(1);
    // A joint's pivot is the bone's own origin, at a fixed place on the parent bone, so bending
    // leaves these distances at about 0.5 and 0.6. They are compared again after the landing.
    const float spineToHips = glm::length(bones[1]->GetTransform().Position() - bones[0]->GetTransform().Position());
    const float headToSpine = glm::length(bones[2]->GetTransform().Position() - bones[1]->GetTransform().Position());
    // Mid-fall, each bone's transform reads its body's pose under the parent's new placement.
    world.PhysicsSteps(15);
    for (SceneObject* b : bones) {
        SCOPED_TRACE(b->Name());
        EXPECT_NEAR(glm::length(b->GetComponent<RigidBody>()->Position() - b->GetTransform().Position()), 0.0f, 1e-4f);
    }
    world.PhysicsSteps(200);
    for (SceneObject* b : bones) {
        SCOPED_TRACE(b->Name());
        // Standing upright on the floor, the figure would have the head's origin at 0.5 + 0.6 =
        // 1.1, so below 1 means it has folded.
        EXPECT_LT(b->GetTransform().Position().y, 1.0f);
        EXPECT_GT(b->GetTransform().Position().y, -0.05f);
        EXPECT_NEAR(glm::length(b->GetComponent<RigidBody>()->Position() - b->GetTransform().Position()), 0.0f, 1e-4f);
    }
    EXPECT_NEAR(glm::length(bones[1]->GetTransform().Position() - bones[0]->GetTransform().Position()), spineToHips,
                0.05f);
    EXPECT_NEAR(glm::length(bones[2]->GetTransform().Position() - bones[1]->GetTransform().Position()), headToSpine,
                0.05f);
    EXPECT_NEAR(root->GetTransform().Position().y, 3.0f, 1e-5f);
}

// A joint is linked once it is built, and solved while it takes part in the simulation. Here
// linked holds while the bones are kinematic, whereas solved follows whether a body it joins is
// dynamic.
TEST_F(Joints, JointsBetweenBodiesThatCannotMoveStayOutOfTheSolverUntilOneFalls) {
    // An animated figure as an enemy carries it: kinematic bones linked by joints, one of them
    // to the world, moved by its animation; then it falls as a ragdoll.
    Floor();
    SceneObject* root = Make("Figure", Vec3(0, 1, 0));
    std::vector<SceneObject*> bones;
    Transform* parent = &root->GetTransform();
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = Make("Bone" + std::to_string(i), Vec3(0, i == 0 ? 0.0f : 0.5f, 0), parent);
        Body(o, true, false);
        Box(o, Vec3(0.2f, 0.5f, 0.2f))->SetCenter(Vec3(0, 0.25f, 0));
        auto* j = o->AddComponent<CharacterJoint>();
        if (i > 0) j->connectedBody = bones.back()->GetComponent<RigidBody>();
        j->lowTwistLimit.limit = -20;
        j->highTwistLimit.limit = 20;
        j->swing1Limit.limit = 30;
        j->swing2Limit.limit = 30;
        bones.push_back(o);
        parent = &o->GetTransform();
    }
    PhysicsWorld& physics = *PhysicsWorld::Current();
    const auto joints = [&] {
        std::vector<CharacterJoint*> out;
        for (SceneObject* b : bones) out.push_back(b->GetComponent<CharacterJoint>());
        return out;
    };
    auto* hook = root->AddComponent<StepHook>();
    float t = 0;
    hook->run = [&] {
        t += 0.1f;
        bones[2]->GetTransform().SetLocalRotation(math::Euler(Vec3(0, 0, 20 * std::sin(t))));
        root->GetTransform().Translate(Vec3(0.02f, 0, 0), true);
    };
    world.PhysicsSteps(20);
    for (CharacterJoint* j : joints()) {
        SCOPED_TRACE(j->GetSceneObject().Name());
        EXPECT_TRUE(j->GetState().linked);
        EXPECT_FALSE(j->GetState().solved);
    }
    EXPECT_EQ(physics.SolvedJointCount(), 0);

    // One bone turned dynamic brings back the joints it takes part in, and only those.
    hook->run = nullptr;
    // Bone3 ends the chain, so only its own joint touches it. Bone2 would bring back two, its own
    // and that of Bone3.
    bones[3]->GetComponent<RigidBody>()->SetIsKinematic(false);
    world.PhysicsSteps(1);
    EXPECT_EQ(physics.SolvedJointCount(), 1);
    EXPECT_TRUE(joints()[3]->GetState().solved);
    bones[3]->GetComponent<RigidBody>()->SetIsKinematic(true);
    world.PhysicsSteps(1);
    EXPECT_EQ(physics.SolvedJointCount(), 0);

    // Death: every bone dynamic, with gravity. The joints act as built at the start, while
    // the figure stood: the bones fall linked, each within its limits.
    for (SceneObject* b : bones) {
        auto* rb = b->GetComponent<RigidBody>();
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
    }
    world.PhysicsSteps(1);
    EXPECT_EQ(physics.SolvedJointCount(), 4);
    world.PhysicsSteps(150);
    for (CharacterJoint* j : joints()) {
        SCOPED_TRACE(j->GetSceneObject().Name());
        const CharacterJoint::State s = j->GetState();
        EXPECT_TRUE(s.solved);
        // A chain of soft joints hanging from the world gives a few centimetres.
        EXPECT_LT(glm::length(s.worldAnchor - s.connectedWorldAnchor), 0.1f);
        EXPECT_LT(j->GetTransform().Position().y, 2.0f);
    }
    // The world joint pulls the lowest bone back to where it was built, in the first step,
    // before the figure walked; the others bend against the bone below at most by their limits
    // (20° of twist and 30° of swing 2 tip a bone by about 36°; the soft limits give a little).
    EXPECT_NEAR(joints()[0]->connectedAnchor.x, 0.02f, 1e-4f);
    EXPECT_LT(glm::length(bones[0]->GetTransform().Position() - joints()[0]->connectedAnchor), 0.1f);
    for (int i = 1; i < 4; ++i) {
        const Vec3 up = bones[i]->GetTransform().Up(), below = bones[i - 1]->GetTransform().Up();
        // Rounding can push the dot product of two unit vectors just over 1, where acos would give
        // NaN; the clamp prevents that.
        EXPECT_LT(std::acos(std::clamp(glm::dot(up, below), -1.0f, 1.0f)) * math::RAD2DEG, 45.0f) << i;
    }
}

// Gravity turns the arm about z from +x to -y, a quarter turn and so inside the limits of 120°
// either way. The centre of mass ends half a metre below the pivot.
TEST_F(Joints, LimbHangsDownFromItsJoint) {
    // The arm's mass sits in its collider, half a metre out from the pivot at its origin.
    SceneObject* arm = Make("Arm", Vec3(0, 3, 0));
    RigidBody* rb = Body(arm);
    // The drag takes the swing out, so the arm has settled after 300 steps, 6 s, instead of still
    // passing through the lowest point.
    rb->SetAngularDrag(3);
    Box(arm, Vec3(1, 0.2f, 0.2f))->SetCenter(Vec3(0.5f, 0, 0));
    auto* j = arm->AddComponent<CharacterJoint>();
    j->axis = Vec3(0, 0, 1);
    j->swingAxis = Vec3(0, 1, 0);
    j->lowTwistLimit.limit = -120;
    j->highTwistLimit.limit = 120;
    world.PhysicsSteps(1);
    EXPECT_NEAR(glm::length(rb->WorldCenterOfMass() - Vec3(0.5f, 3, 0)), 0.0f, 0.01f);
    world.PhysicsSteps(300);
    EXPECT_NEAR(glm::length(rb->WorldCenterOfMass() - Vec3(0, 2.5f, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(glm::length(arm->GetTransform().Position() - Vec3(0, 3, 0)), 0.0f, 0.02f);
}

// Each breaking case sets one limit to 1 and the other to infinity, so only that limit can be the
// cause.
TEST_F(Joints, JointBreaksUnderTooMuchForce) {
    struct Case {
        const char* name;
        float breakForce, breakTorque;
        bool breaks;
    };
    // A 2 kg weight hanging from the world pulls with about 20 N and, half a metre out, turns
    // with about 10 N·m.
    const Case cases[] = {
        {"strong enough", 1000, 1000, false},
        {"force too low", 1, INFINITY, true},
        {"torque too low", INFINITY, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* weight = Make("Weight", Vec3(0, 3, 0));
        RigidBody* rb = Body(weight, false, true, 2);
        Box(weight, Vec3(1, 0.2f, 0.2f))->SetCenter(Vec3(0.5f, 0, 0));
        auto* j = weight->AddComponent<CharacterJoint>();
        j->swing1Limit.limit = 0;
        j->lowTwistLimit.limit = j->highTwistLimit.limit = 0;
        j->breakForce = c.breakForce;
        j->breakTorque = c.breakTorque;
        world.PhysicsSteps(30);
        // A broken joint removes its own component, so it is looked up on the object; j may no
        // longer be valid here.
        EXPECT_EQ(weight->GetComponent<CharacterJoint>() == nullptr, c.breaks);
        // The body's origin is the pivot, so it stays near 3 while the joint holds, however the
        // weight turns. Once loose, the weight has up to 30 steps, 0.6 s, to fall well below 2.5.
        EXPECT_EQ(rb->Position().y < 2.5f, c.breaks);
        scene().Destroy(weight);
        world.Frames(1);
    }
}

TEST_F(Joints, JointWithoutABodyIsLoggedAndInert) {
    // Has to exist before the steps that log the warning.
    LogCapture log;
    SceneObject* o = Make("Loose", Vec3(0.0f));
    auto* j = o->AddComponent<CharacterJoint>();
    world.PhysicsSteps(2);
    EXPECT_FALSE(j->GetState().linked);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "CharacterJoint on Loose: no enabled RigidBody"));
    // A body arriving later gets linked to the world.
    Body(o, false, false);
    // The same joint links itself in the next step once a body is there, without being added
    // again.
    world.PhysicsSteps(1);
    EXPECT_TRUE(j->GetState().linked);
    EXPECT_TRUE(j->GetState().toWorld);
}

}  // namespace
