/*
 * Checks how the character's bones switch between an animated body without joints and a physical
 * ragdoll. The fixture collects the bodies of the player's ragdoll parts and, from the outfit
 * template, the joints those bones had before the character removed them. Tests switch the ragdoll
 * through the player, run frames so that removals and physics take effect, and compare the live
 * bones with the template or with the off state. The last test exercises a single part without a
 * player.
 */
#include <gtest/gtest.h>

#include <map>

#include "combat/PlayerFixture.h"
#include "combat/RagdollPart.h"
#include "platform/animation/Animator.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

using namespace platform;
using combat_test::CharacterTest;

namespace {

class RagdollTest : public CharacterTest {
protected:
    // Adds a floor whose top is at y = 0: its centre is at -0.5 and it is 1 thick. Joints are
    // stored by object name, because the template's bones and the live ones are different objects
    // that share only their names.
    void SetUp() override {
        CharacterTest::SetUp();
        ground = world.FromJson(R"({"name": "Ground", "tag": "Environment", "layer": "Environment",
            "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})");
        ASSERT_TRUE(ground);
        for (const auto& part : player->ragdollParts) bones.push_back(part.Body());
        // The template's joints, as the bones had them before the character removed them.
        for (CharacterJoint* j : outfit->Root()->GetComponentsInChildren<CharacterJoint>(true))
            templateJoints[j->GetSceneObject().Name()] = j;
    }

    // Being off takes four things together: no joint, a trigger collider, that collider disabled,
    // and no gravity. After switching off, let a frame run before calling this, as the tests here
    // do.
    static void ExpectOff(const std::vector<RigidBody*>& bones) {
        for (RigidBody* b : bones) {
            SCOPED_TRACE(b->GetSceneObject().Name());
            EXPECT_EQ(b->GetComponent<CharacterJoint>(), nullptr);
            Collider* c = b->GetComponent<Collider>();
            EXPECT_TRUE(c->IsTrigger());
            EXPECT_FALSE(c->Enabled());
            EXPECT_FALSE(b->UseGravity());
        }
    }

    // Every joint the template had is back with the same settings, linked to the same bone.
    void ExpectJointsLikeTheTemplate() {
        for (RigidBody* b : bones) {
            const std::string& name = b->GetSceneObject().Name();
            SCOPED_TRACE(name);
            CharacterJoint* j = b->GetComponent<CharacterJoint>();
            auto it = templateJoints.find(name);
            if (it == templateJoints.end()) {
                // A bone without a joint in the template must not gain one. For this character
                // that is the hips, from which the others hang.
                EXPECT_EQ(j, nullptr);
                continue;
            }
            // A fatal assertion in a helper leaves the helper, not the test. Remaining bones then
            // go unchecked and the calling test carries on.
            ASSERT_NE(j, nullptr);
            const CharacterJoint& t = *it->second;
            ASSERT_TRUE(j->connectedBody);
            EXPECT_EQ(j->connectedBody->GetSceneObject().Name(), t.connectedBody->GetSceneObject().Name());
            EXPECT_NE(j->connectedBody.Get(), t.connectedBody.Get());  // the clone's bone, not the template's
            // Exact comparisons are intended: the settings must come back as they were stored,
            // without being recomputed from the current pose.
            EXPECT_EQ(j->anchor, t.anchor);
            EXPECT_EQ(j->axis, t.axis);
            EXPECT_EQ(j->swingAxis, t.swingAxis);
            EXPECT_EQ(j->autoConfigureConnectedAnchor, t.autoConfigureConnectedAnchor);
            EXPECT_EQ(j->connectedAnchor, t.connectedAnchor);
            EXPECT_EQ(j->lowTwistLimit, t.lowTwistLimit);
            EXPECT_EQ(j->highTwistLimit, t.highTwistLimit);
            EXPECT_EQ(j->swing1Limit, t.swing1Limit);
            EXPECT_EQ(j->swing2Limit, t.swing2Limit);
            EXPECT_EQ(j->breakForce, t.breakForce);
            EXPECT_EQ(j->breakTorque, t.breakTorque);
            EXPECT_EQ(j->enableCollision, t.enableCollision);
            // Jointed bones alone get this far, since the hips have already left the loop pass
            // above.
            Collider* c = b->GetComponent<Collider>();
            EXPECT_FALSE(c->IsTrigger());
            EXPECT_TRUE(c->Enabled());
            EXPECT_TRUE(b->UseGravity());
        }
    }

    // What an enemy hit does around the switch: the animator lets go of the bones.
    void Collapse() {
        player->animator->SetEnabled(false);
        player->SetRagdoll(true);
    }

    SceneObject* ground = nullptr;
    std::vector<RigidBody*> bones;
    std::map<std::string, CharacterJoint*> templateJoints;
};

TEST_F(RagdollTest, AliveTheBonesHaveNoJointsAndDisabledTriggerColliders) {
    ASSERT_EQ(bones.size(), 7u);
    // Seven bones joined into one tree need six links.
    ASSERT_EQ(templateJoints.size(), 6u);  // every bone but the hips
    ExpectOff(bones);
}

// The joints are compared right after the switch, before a frame runs, so SetRagdoll has to
// rebuild them within the call. Their link to the physics world is checked a frame later.
TEST_F(RagdollTest, SwitchingOnRebuildsTheTemplateJoints) {
    Collapse();
    ExpectJointsLikeTheTemplate();
    world.Frames(1);
    for (RigidBody* b : bones)
        if (CharacterJoint* j = b->GetComponent<CharacterJoint>()) {
            EXPECT_TRUE(j->GetState().linked) << b->GetSceneObject().Name();
        }
}

TEST_F(RagdollTest, SwitchedOnTheFigureFallsAndStaysLinked) {
    root->GetTransform().SetPosition(Vec3(0, 0.5f, 0));
    world.Frames(1);
    Transform* head = Bone("mixamorig:Hips/mixamorig:Spine/mixamorig:Head");
    const float headY0 = head->Position().y;
    // Distances between each jointed bone and the bone it hangs from.
    std::map<RigidBody*, float> links;
    // Lengths are measured before the collapse, while the animated pose still holds, and serve as
    // the reference after the fall.
    for (RigidBody* b : bones)
        if (templateJoints.count(b->GetSceneObject().Name())) {
            RigidBody* parent = b->GetTransform().Parent()->GetSceneObject().GetComponent<RigidBody>();
            links[b] = glm::length(b->GetTransform().Position() - parent->GetTransform().Position());
        }
    const Vec3 rootPos = root->GetTransform().Position();

    Collapse();
    world.GameSeconds(3.0);

    // Together these limits separate a proper fall from the ways it can go wrong. The head must
    // drop by at least 0.8, no bone may sink more than 0.2 below the floor or end 3 units or more
    // from the start, and no link may change its length by more than 0.1.
    EXPECT_LT(head->Position().y, headY0 - 0.8f);  // it went down
    for (RigidBody* b : bones) {
        SCOPED_TRACE(b->GetSceneObject().Name());
        EXPECT_GT(b->GetTransform().Position().y, -0.2f);  // on the ground, not through it
        EXPECT_LT(glm::length(b->GetTransform().Position() - rootPos), 3.0f);
    }
    for (const auto& [b, d] : links) {
        SCOPED_TRACE(b->GetSceneObject().Name());
        RigidBody* parent = b->GetTransform().Parent()->GetSceneObject().GetComponent<RigidBody>();
        EXPECT_NEAR(glm::length(b->GetTransform().Position() - parent->GetTransform().Position()), d, 0.1f);
    }
}

// Runs through off, off again, on, on again, and off then on without a frame between. Settings
// must survive the round trip, and repeated calls must not add up.
TEST_F(RagdollTest, SwitchingOffRemovesTheJointsAndOnAgainRestoresThemUnchanged) {
    Collapse();
    world.GameSeconds(0.5);
    player->SetRagdoll(false);
    world.Frames(1);
    ExpectOff(bones);
    // Twice off destroys nothing more.
    player->SetRagdoll(false);
    world.Frames(1);
    ExpectOff(bones);

    player->SetRagdoll(true);
    ExpectJointsLikeTheTemplate();
    // On twice (two hits in one step) links each bone once.
    player->SetRagdoll(true);
    world.Frames(1);
    // The map's count is 0 or 1, so it doubles as the expected number of joints: none for the
    // hips, one for each other bone.
    for (RigidBody* b : bones)
        EXPECT_EQ(b->GetSceneObject().GetComponents<CharacterJoint>().size(),
                  templateJoints.count(b->GetSceneObject().Name()))
            << b->GetSceneObject().Name();
    // Off and on within one frame leaves exactly one joint per bone.
    player->SetRagdoll(false);
    // No frame has passed since the previous line, so joints on their way out meet newly built
    // ones. Counting after the frame shows that neither both nor none remain.
    player->SetRagdoll(true);
    world.Frames(1);
    for (RigidBody* b : bones)
        EXPECT_EQ(b->GetSceneObject().GetComponents<CharacterJoint>().size(),
                  templateJoints.count(b->GetSceneObject().Name()))
            << b->GetSceneObject().Name();
}

TEST_F(RagdollTest, SetIdleTurnsTheRagdollOff) {
    Collapse();
    world.Frames(1);
    // The test makes no call to switch the ragdoll off, so SetIdle has to do it. This lets a
    // collapsed character be put back on its feet.
    player->SetIdle();
    world.Frames(1);
    ExpectOff(bones);
}

// Takes a leg away and then switches on and off again. The part list still has an entry for the
// lost bone, which SetRagdoll has to step over. The fixture's bone list is left alone here because
// it was filled before the leg was destroyed.
TEST_F(RagdollTest, DestroyedBonesAreSkipped) {
    SceneObject* leg = &Bone("mixamorig:Hips/mixamorig:LeftUpLeg")->GetSceneObject();
    Destroy(leg);
    world.Frames(1);
    Collapse();
    world.Frames(2);
    player->SetRagdoll(false);
    world.Frames(1);
    // There is no value to compare: reaching this line without a crash is the result.
    SUCCEED();
}

TEST(RagdollPartTest, BoneWithoutJointStillSwitchesColliderAndGravity) {
    testing_support::GameWorld world{{}, false};
    SceneObject* bone = world.FromJson(R"({"name": "mixLone",
        "components": [{"type": "RigidBody", "useGravity": false}, {"type": "SphereCollider"}]})");
    ASSERT_TRUE(bone);
    world.Frames(1);
    RagdollPart part;
    part.SetPart(bone->GetComponent<RigidBody>());
    // The part was set up from a bone that has no joint, so it has none to rebuild, and switching
    // on must not invent one.
    EXPECT_FALSE(part.UsesJoint());
    struct Case {
        // The second switch on shows that the part can return from off, not just leave its initial
        // state.
        bool on;
    } cases[] = {{true}, {false}, {true}};
    for (const Case& c : cases) {
        part.SetActive(c.on);
        world.Frames(1);
        EXPECT_EQ(bone->GetComponent<CharacterJoint>(), nullptr);
        EXPECT_EQ(bone->GetComponent<RigidBody>()->UseGravity(), c.on);
        EXPECT_EQ(bone->GetComponent<Collider>()->Enabled(), c.on);
        EXPECT_EQ(bone->GetComponent<Collider>()->IsTrigger(), !c.on);
    }
    // Without a captured body nothing happens.
    RagdollPart empty;
    empty.SetActive(true);
}

}  // namespace
