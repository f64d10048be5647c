/*
 * Runs bodies through an exact number of 0.02 s steps and checks where they end up, often
 * comparing a RigidBody's position with its object's Transform. Poses travel both ways: a
 * Transform set by code reaches the body at the next step or Sync, and the simulated pose is
 * written back to the Transform. The later tests change the scene between steps and from
 * callbacks, or feed in bad numbers, and check that simulation carries on.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/log/Log.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;
using physics_test::PhysicsFixture;

namespace {

class Simulation : public PhysicsFixture {};

TEST_F(Simulation, DroppedSphereComesToRestOnTheBox) {
    struct Case {
        const char* name;
        float radius;
        float scale;
        Vec3 center;
        bool onChild;  // the collider sits on a child object 0.5 below the body's object
        float restY;   // of the body's object
    };
    // Rest height is the scaled radius plus how far the sphere's centre lies below the body's
    // origin: 0.5 * 2 = 1 when scaled, 0.5 + 1 = 1.5 with the lowered centre, 0.25 + 0.5 = 0.75 on
    // the child.
    const Case cases[] = {
        {"plain", 0.5f, 1.0f, Vec3(0.0f), false, 0.5f},
        {"scaled object", 0.5f, 2.0f, Vec3(0.0f), false, 1.0f},
        {"shape centre below the origin", 0.5f, 1.0f, Vec3(0, -1, 0), false, 1.5f},
        {"collider on a child", 0.25f, 1.0f, Vec3(0.0f), true, 0.75f},
    };
    Floor();
    float x = 0;
    std::vector<std::pair<const Case*, SceneObject*>> balls;
    for (const Case& c : cases) {
        SceneObject* ball = Make(c.name, Vec3(x, 4, 0));
        // The largest ball has radius 1, so a spacing of 4 keeps them from touching, and the last
        // one at x = 12 is still over the floor.
        x += 4;
        ball->GetTransform().SetLocalScale(Vec3(c.scale));
        Body(ball);
        SceneObject* holder = c.onChild ? Make("child", Vec3(0, -0.5f, 0), &ball->GetTransform()) : ball;
        Sphere(holder, c.radius)->SetCenter(c.center);
        balls.emplace_back(&c, ball);
    }
    world.PhysicsSteps(200);
    for (auto& [c, ball] : balls) {
        SCOPED_TRACE(c->name);
        const Vec3 p = ball->GetTransform().Position();
        EXPECT_NEAR(p.y, c->restY, 0.03f);
        EXPECT_NEAR(p.x, ball->GetComponent<RigidBody>()->Position().x, 1e-4f);
        EXPECT_LT(glm::length(ball->GetComponent<RigidBody>()->Velocity()), 0.05f);
    }
}

TEST_F(Simulation, SettingTheTransformTeleportsAndKeepsVelocity) {
    SceneObject* ball = Make("Ball", Vec3(0, 0, 0));
    RigidBody* rb = Body(ball, false, false);
    Sphere(ball, 0.5f);
    world.PhysicsSteps(1);
    rb->SetVelocity(Vec3(1, 0, 0));
    ball->GetTransform().SetPosition(Vec3(10, 5, 0));
    world.PhysicsSteps(1);
    // With gravity off, one step adds 1 * 0.02 to the new x of 10. A lost velocity would leave 10,
    // a lost move about 0.04.
    EXPECT_NEAR(rb->Position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb->Position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-4f);
    // A query sees a move made this frame without waiting for a step.
    ball->GetTransform().SetPosition(Vec3(-7, 0, 0));
    PhysicsWorld::Current()->Sync();
    // Exactly -7 and not -6.98, because Sync carries the pose over without advancing time.
    EXPECT_NEAR(rb->Position().x, -7.0f, 1e-4f);
}

TEST_F(Simulation, ChildBodiesFollowAMovedParentAndWriteBackUnderIt) {
    // A dynamic body nested under a moved object keeps its place relative to it while at
    // rest, and after falling its transform reads back the simulated world pose.
    SceneObject* root = Make("Root", Vec3(0, 10, 0));
    root->GetTransform().SetLocalScale(Vec3(2.0f));
    root->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    // The parent's scale of 2 and quarter turn put the child 2 units from the root along world Z,
    // so local and world offsets differ and a mix-up would show.
    SceneObject* child = Make("Child", Vec3(1, 0, 0), &root->GetTransform());
    RigidBody* rb = Body(child, false, false);
    Sphere(child, 0.25f);
    world.PhysicsSteps(2);
    const Vec3 before = child->GetTransform().Position();
    root->GetTransform().SetPosition(Vec3(5, 10, 0));
    world.PhysicsSteps(2);
    // The root's turn and scale did not change, so the child must shift by just the root's 5 along
    // x.
    EXPECT_NEAR(glm::length(rb->Position() - (before + Vec3(5, 0, 0))), 0.0f, 1e-4f);

    rb->SetUseGravity(true);
    world.PhysicsSteps(25);
    const Vec3 p = rb->Position();
    EXPECT_LT(p.y, 9.0f);
    // Holds only if the write-back converts the world pose through the parent's turn and scale.
    EXPECT_NEAR(glm::length(child->GetTransform().Position() - p), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(root->GetTransform().Position() - Vec3(5, 10, 0)), 0.0f, 1e-5f);
}

TEST_F(Simulation, KinematicBodyPushesButIsNotPushed) {
    Floor();
    SceneObject* pusher = Make("Pusher", Vec3(-2, 0.5f, 0));
    RigidBody* kin = Body(pusher, true);
    Box(pusher, Vec3(1, 1, 1));
    auto* hook = pusher->AddComponent<physics_test::StepHook>();
    // Runs before each simulation step, so every step has a fresh target 0.05 further on. The hook
    // lives on the same object as the body it points to.
    hook->run = [kin] { kin->MovePosition(kin->Position() + Vec3(0.05f, 0, 0)); };
    SceneObject* crate = Make("Crate", Vec3(0, 0.5f, 0));
    RigidBody* dyn = Body(crate);
    Box(crate, Vec3(1, 1, 1));
    world.PhysicsSteps(60);
    EXPECT_NEAR(pusher->GetTransform().Position().x, -2.0f + 60 * 0.05f, 1e-3f);
    EXPECT_NEAR(pusher->GetTransform().Position().y, 0.5f, 1e-4f);
    // Touching unit boxes have centres 1 apart, and 0.9 leaves some slack. The pusher ends at x =
    // 1, so a crate left at 0 would fail.
    EXPECT_GT(dyn->Position().x, pusher->GetTransform().Position().x + 0.9f);
}

TEST_F(Simulation, DestroyingBodiesJointsAndCollidersMidSimulationIsSafe) {
    Floor();
    std::vector<SceneObject*> chain;
    SceneObject* parent = nullptr;
    for (int i = 0; i < 4; ++i) {
        SceneObject* link = Make("Link" + std::to_string(i), Vec3(i * 0.6f, 3, 0));
        Body(link);
        Box(link, Vec3(0.5f, 0.2f, 0.2f));
        if (parent) {
            auto* j = link->AddComponent<CharacterJoint>();
            j->connectedBody = parent->GetComponent<RigidBody>();
            // Links are 0.6 apart, so this anchor is midway between a link and the one before it.
            j->anchor = Vec3(-0.3f, 0, 0);
        }
        chain.push_back(link);
        parent = link;
    }
    // A trigger that destroys whatever enters it, from inside the callback.
    SceneObject* zone = Make("Zone", Vec3(0, 0.5f, 0));
    Box(zone, Vec3(3, 1, 3), true);
    Record(zone, "zone")->onEnter = [this](Collider& other) {
        // Colliders without a body, such as the floor's, are passed over, so just the falling
        // objects are destroyed.
        if (RigidBody* rb = other.AttachedRigidbody()) scene().Destroy(&rb->GetSceneObject());
    };
    // A compound body whose parent goes while its child collider stays behind.
    SceneObject* holder = Make("Holder", Vec3(6, 2, 0));
    Body(holder);
    SceneObject* part = Make("Part", Vec3(0, 0, 0), &holder->GetTransform());
    Sphere(part, 0.3f);
    SceneObject* survivor = Make("Survivor", Vec3(-6, 5, 0));
    RigidBody* survivorBody = Body(survivor);
    Sphere(survivor, 0.5f);

    world.PhysicsSteps(10);
    scene().Destroy(chain[1]);  // a connected body in the middle of the chain
    chain[2]->GetComponent<CharacterJoint>()->SetEnabled(false);
    // Detached before the holder is destroyed, so that the part is no longer beneath it when it
    // goes.
    part->GetTransform().SetParent(nullptr);
    scene().Destroy(holder);
    world.PhysicsSteps(10);
    // The joint comes back after the object of its connected body, Link1, was destroyed.
    chain[2]->GetComponent<CharacterJoint>()->SetEnabled(true);
    // Removes just the body component; the link's object and its box stay.
    scene().Destroy(chain[0]->GetComponent<RigidBody>());
    world.PhysicsSteps(120);

    // Far from the chain and the zone, this ball must still fall and land as usual after all the
    // removals.
    EXPECT_NEAR(survivorBody->Position().y, 0.5f, 0.05f);
    // The detached part is a static collider now and still answers queries.
    EXPECT_EQ(part->GetComponent<SphereCollider>()->AttachedRigidbody(), nullptr);
    EXPECT_FALSE(Physics::OverlapSphere(part->GetTransform().Position(), 0.1f).empty());
}

TEST_F(Simulation, BadValuesAreLoggedAndContained) {
    // Declared before the object is built, so that warnings from the set-up are captured too.
    LogCapture log;
    SceneObject* o = Make("Odd", Vec3(0, 2, 0));
    RigidBody* rb = Body(o, false, true, -3.0f);
    Capsule(o, 0.5f, 2.0f, 7);
    rb->AddForce(Vec3(NAN, 0, 0));
    world.PhysicsSteps(5);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Odd: mass"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "force is not finite"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "direction"));
    EXPECT_TRUE(std::isfinite(rb->Position().y));
    // Still falling, so the negative mass and the rejected force did not stop the body from being
    // simulated.
    EXPECT_LT(rb->Position().y, 2.0f);
}

}  // namespace
