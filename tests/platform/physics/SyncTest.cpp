#include <functional>
#include <string>

#include "PhysicsFixture.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;
using physics_test::PhysicsFixture;

namespace {

class Sync : public PhysicsFixture {
public:
    PhysicsWorld& physics() { return world.GetEngine().GetSystem<PhysicsWorld>(); }

    // The fixture's shape builders for the tables' functions.
    Collider* AddBox(SceneObject* o, const Vec3& size, bool trigger = false) { return Box(o, size, trigger); }
    Collider* AddSphere(SceneObject* o, float radius) { return Sphere(o, radius); }
    Collider* AddCapsule(SceneObject* o, float radius, float height, int direction) {
        return Capsule(o, radius, height, direction);
    }

protected:
    // Distance of the first hit along +x from the origin, or -1.
    static float HitAlongX(const Vec3& origin = Vec3(0)) {
        RaycastHit hit;
        return Physics::Raycast(origin, Vec3(1, 0, 0), hit, 100.0f) ? hit.distance : -1.0f;
    }
};

TEST_F(Sync, ARayCastSeesEveryKindOfMoveMadeSinceTheLastStep) {
    SceneObject* wall = Make("Wall", Vec3(5, 0, 0));
    Box(wall, Vec3(1, 4, 4));
    SceneObject* rig = Make("Rig", Vec3(20, 0, 0));
    RigidBody* rigBody = Body(rig, true);
    SceneObject* part = Make("Part", Vec3(0, 0, 0), &rig->GetTransform());
    Box(part, Vec3(1, 4, 4));
    world.PhysicsSteps(2);
    ASSERT_NEAR(HitAlongX(), 4.5f, 1e-4f);

    // A static collider moved by code, with no step in between.
    wall->GetTransform().SetPosition(Vec3(30, 0, 0));
    EXPECT_NEAR(HitAlongX(), 19.5f, 1e-4f);
    // A kinematic body's child collider carried by the body's move.
    rig->GetTransform().SetPosition(Vec3(8, 0, 0));
    EXPECT_NEAR(HitAlongX(), 7.5f, 1e-4f);
    // A collider re-parented under the rig joins its body and moves with it.
    wall->GetTransform().SetParent(&rig->GetTransform(), false);
    wall->GetTransform().SetLocalPosition(Vec3(-4, 0, 0));
    EXPECT_NEAR(HitAlongX(), 3.5f, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit));
    EXPECT_EQ(hit.rigidbody, rigBody);
    rig->GetTransform().SetPosition(Vec3(12, 0, 0));
    world.PhysicsSteps(1);
    EXPECT_NEAR(HitAlongX(), 7.5f, 1e-4f);
}

TEST_F(Sync, ABodyPlacedByCodeAfterReparentingFollowsItsNewParent) {
    SceneObject* crate = Make("Crate", Vec3(5, 0, 0));
    Box(crate, Vec3(1, 1, 1));
    RigidBody* body = Body(crate, true);
    SceneObject* carrier = Make("Carrier", Vec3(0, 0, 0));
    world.PhysicsSteps(1);
    crate->GetTransform().SetParent(&carrier->GetTransform());
    body->SetPosition(Vec3(6, 0, 0));  // places the body at once, in the same frame
    carrier->GetTransform().SetPosition(Vec3(3, 0, 0));
    EXPECT_NEAR(HitAlongX(), 8.5f, 1e-4f);
}

TEST_F(Sync, AFallingBodyIsFoundWhereTheLastStepLeftIt) {
    // Bounds of moving bodies are refreshed after the step, not at the next one.
    SceneObject* ball = Make("Ball", Vec3(3, 50, 0));
    Sphere(ball, 0.5f);
    Body(ball);
    for (int i = 0; i < 30; ++i) {
        world.PhysicsSteps(1);
        const Vec3 p = ball->GetTransform().Position();
        ASSERT_NEAR(HitAlongX(Vec3(0, p.y, 0)), 2.5f, 1e-3f) << "step " << i;
    }
}

TEST_F(Sync, WhatHangsUnderAFallingBodyFollowsItsFall) {
    // The write-back places the body itself; a kinematic body below it, and a trigger below
    // that, are carried by the sync that follows.
    SceneObject* ball = Make("Ball", Vec3(3, 50, 0));
    Sphere(ball, 0.5f);
    Body(ball);
    SceneObject* rider = Make("Rider", Vec3(4, 0, 0), &ball->GetTransform());
    Sphere(rider, 0.5f);
    Body(rider, true);
    SceneObject* grandchild = Make("Tag", Vec3(0, 0, 4), &rider->GetTransform());
    Box(grandchild, Vec3(1, 1, 1), true);
    int tagged = 0;
    for (int i = 0; i < 30; ++i) {
        world.PhysicsSteps(1);
        const Vec3 p = ball->GetTransform().Position();
        ASSERT_NEAR(HitAlongX(Vec3(0, p.y, 0)), 2.5f, 1e-3f) << "step " << i;
        // The ball is left behind by a ray that starts past it: the rider is hit next.
        ASSERT_NEAR(HitAlongX(Vec3(4, p.y, 0)), 2.5f, 1e-3f) << "step " << i;
        tagged += static_cast<int>(Physics::OverlapSphere(Vec3(7, p.y, 4), 0.2f).size());
    }
    EXPECT_EQ(tagged, 30);
}

TEST_F(Sync, AnUnmovedSceneIsNotSyncedAgain) {
    Floor();
    for (int i = 0; i < 20; ++i) {
        SceneObject* s = Make("Static", Vec3(2.0f * i, 3, 5));
        Box(s, Vec3(1, 1, 1));
        SceneObject* k = Make("Kinematic", Vec3(2.0f * i, 3, -5));
        Sphere(k, 0.5f);
        Body(k, true);
    }
    world.PhysicsSteps(3);
    const PhysicsWorld::SyncCounters before = physics().Counters();
    world.PhysicsSteps(10);
    for (int i = 0; i < 5; ++i) HitAlongX(Vec3(-5, 3, 5));
    const PhysicsWorld::SyncCounters after = physics().Counters();
    // Only the steps sync: a query in a scene where nothing moved has nothing to bring up to date.
    EXPECT_EQ(after.syncs - before.syncs, 10u);
    EXPECT_EQ(after.bodyPoses, before.bodyPoses);
    EXPECT_EQ(after.colliderPoses, before.colliderPoses);
    EXPECT_EQ(after.rebuilds, before.rebuilds);

    // One moved object costs one placement.
    scene().Find("Kinematic")->GetTransform().SetPosition(Vec3(0, 8, -5));
    HitAlongX();
    EXPECT_EQ(physics().Counters().bodyPoses, after.bodyPoses + 1);
    EXPECT_EQ(physics().Counters().rebuilds, after.rebuilds);
}

TEST_F(Sync, AKinematicBodyAtRestStillPushesWhenMovedLater) {
    // Unmoved kinematic bodies rest inside the engine after a while; a later move must still
    // carry contacts, and the body never reports itself asleep.
    Floor();
    SceneObject* pusher = Make("Pusher", Vec3(-3, 0.5f, 0));
    Box(pusher, Vec3(1, 1, 1));
    RigidBody* kb = Body(pusher, true);
    SceneObject* crate = Make("Crate", Vec3(0, 0.5f, 0));
    Box(crate, Vec3(1, 1, 1));
    Body(crate);
    world.PhysicsSteps(200);  // 4 s
    EXPECT_FALSE(kb->IsSleeping());
    for (int i = 0; i < 50; ++i) {
        kb->MovePosition(Vec3(-3.0f + 0.1f * static_cast<float>(i + 1), 0.5f, 0));
        world.PhysicsSteps(1);
    }
    EXPECT_GT(crate->GetTransform().Position().x, 1.0f);
}

TEST_F(Sync, ObjectsAtRestInsideTheEngineAreStillHitFoundAndMovedByCode) {
    // Static colliders and kinematic bodies at rest are left out of the engine's per-step
    // work; contacts, queries and moves by code must not notice.
    Floor();
    SceneObject* rig = Make("Rig", Vec3(0, 0, 0));
    SceneObject* part = Make("Part", Vec3(5, 0.5f, 0), &rig->GetTransform());
    Box(part, Vec3(1, 1, 1));
    Body(part, true);
    SceneObject* post = Make("Post", Vec3(0, 0.5f, 5));
    Box(post, Vec3(1, 1, 1));
    SceneObject* ball = Make("Ball", Vec3(0, 3, 5));
    Sphere(ball, 0.5f);
    Body(ball);
    world.PhysicsSteps(200);  // 4 s: the kinematic part is at rest inside the engine
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.5f, 0.05f);  // resting on the post
    EXPECT_NEAR(HitAlongX(Vec3(0, 0.5f, 0)), 4.5f, 1e-3f);

    // Moving the parent moves the part: the next query finds it there, without a step.
    rig->GetTransform().SetPosition(Vec3(3, 0, 0));
    EXPECT_NEAR(HitAlongX(Vec3(0, 0.5f, 0)), 7.5f, 1e-3f);
    const PhysicsWorld::SyncCounters moved = physics().Counters();
    EXPECT_NEAR(HitAlongX(Vec3(0, 0.5f, 0)), 7.5f, 1e-3f);
    EXPECT_EQ(physics().Counters().syncs, moved.syncs);  // nothing changed since: no sync

    // A static collider moved by code is where contacts meet it.
    post->GetTransform().SetPosition(Vec3(4, 1.5f, 5));
    SceneObject* second = Make("Second", Vec3(4, 4, 5));
    Sphere(second, 0.5f);
    Body(second);
    world.PhysicsSteps(100);
    EXPECT_NEAR(second->GetTransform().Position().y, 2.5f, 0.05f);
}

}  // namespace

namespace {

// A collider left at rest (long enough to be parked) and then edited: the next step reads
// the edit, on a static collider and on one riding a kinematic body alike.
TEST_F(Sync, FieldEditsOnCollidersAtRestApplyAtTheNextStep) {
    struct Case {
        const char* name;
        std::function<Collider*(Sync&, SceneObject*)> make;  // placed at x = 10, y = 2: the ray misses
        std::function<void(Collider*)> edit;                 // afterwards the ray along +x hits
    };
    const Case cases[] = {
        {"box grows", [](Sync& t, SceneObject* o) { return t.AddBox(o, Vec3(1)); },
         [](Collider* c) { static_cast<BoxCollider*>(c)->SetSize(Vec3(1, 5, 1)); }},
        {"box centre moves down", [](Sync& t, SceneObject* o) { return t.AddBox(o, Vec3(1)); },
         [](Collider* c) { c->SetCenter(Vec3(0, -2, 0)); }},
        {"sphere grows", [](Sync& t, SceneObject* o) { return t.AddSphere(o, 0.5f); },
         [](Collider* c) { static_cast<SphereCollider*>(c)->SetRadius(2.5f); }},
        {"capsule grows taller", [](Sync& t, SceneObject* o) { return t.AddCapsule(o, 0.3f, 1.0f, 1); },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->SetHeight(5.0f); }},
        {"capsule turns upright", [](Sync& t, SceneObject* o) { return t.AddCapsule(o, 0.3f, 5.0f, 0); },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->SetDirection(1); }},
        {"trigger turns solid", [](Sync& t, SceneObject* o) { return t.AddBox(o, Vec3(1, 5, 1), true); },
         [](Collider* c) { c->SetIsTrigger(false); }},
    };
    for (bool onBody : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onBody ? ", on a kinematic body" : ", static"));
            SceneObject* o = Make("Target", Vec3(10, 2, 0));
            Collider* collider = c.make(*this, o);
            if (onBody) Body(o, true);
            world.Frames(150);  // 3 s at rest
            RaycastHit hit;
            EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit, 100.0f, ~0u, false));
            c.edit(collider);
            world.Frames(1);
            EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit, 100.0f, ~0u, false));
            scene().Destroy(o);
            world.Frames(1);
        }
    }
}

TEST_F(Sync, FieldEditsOnBodiesAtRestApplyAtTheNextStep) {
    struct Case {
        const char* name;
        bool kinematic, gravity;
        std::function<void(RigidBody*)> edit;  // afterwards the body falls
    };
    const Case cases[] = {
        {"kinematic turns dynamic", true, true, [](RigidBody* rb) { rb->SetIsKinematic(false); }},
        {"gravity switched on", false, false, [](RigidBody* rb) { rb->SetUseGravity(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Make("Body", Vec3(0, 5, 0));
        AddBox(o, Vec3(1));
        RigidBody* rb = Body(o, c.kinematic, c.gravity);
        world.Frames(150);  // 3 s at rest: asleep (or parked, when kinematic)
        EXPECT_NEAR(o->GetTransform().Position().y, 5.0f, 1e-4f);
        c.edit(rb);
        world.Frames(25);
        EXPECT_LT(o->GetTransform().Position().y, 4.0f);
        scene().Destroy(o);
        world.Frames(1);
    }
}

}  // namespace

namespace {

// A query between an edit and the step brings moves up to date but leaves the edit queued.
TEST_F(Sync, EditsMadeBeforeAQueryStillApplyAtTheStep) {
    struct Case {
        const char* name;
        std::function<void(Sync&, RigidBody*)> edit;
        std::function<bool(float)> moved;  // of the body's height after 0.5 s, from 5
    };
    const Case cases[] = {
        {"gravity switched on", [](Sync&, RigidBody* rb) { rb->SetUseGravity(true); },
         [](float y) { return y < 4.0f; }},
        {"turned kinematic, then moved by code",
         [](Sync&, RigidBody* rb) {
             rb->SetIsKinematic(true);
             rb->MovePosition(Vec3(0, 8, 0));
         },
         [](float y) { return y > 7.9f; }},
        {"the world's gravity turned upwards",
         [](Sync& t, RigidBody* rb) {
             rb->SetUseGravity(true);
             t.physics().SetGravity(Vec3(0, 9.81f, 0));
         },
         [](float y) { return y > 6.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Make("Body", Vec3(0, 5, 0));
        AddBox(o, Vec3(1));
        RigidBody* rb = Body(o, false, false);
        world.Frames(150);  // asleep
        ASSERT_TRUE(rb->IsSleeping());
        c.edit(*this, rb);
        EXPECT_LT(HitAlongX(Vec3(-5, 5, 0)), 5.0f);  // the query sees the body where it rests
        world.Frames(25);
        EXPECT_TRUE(c.moved(o->GetTransform().Position().y)) << o->GetTransform().Position().y;
        physics().SetGravity(Vec3(0, -9.81f, 0));
        scene().Destroy(o);
        world.Frames(1);
    }
}

TEST_F(Sync, ComponentsEditedAndRemovedBeforeTheStepLeaveNothingBehind) {
    SceneObject* floor = Floor();
    SceneObject* gone = Make("Gone", Vec3(0, 3, 0));
    Collider* goneCollider = AddBox(gone, Vec3(1));
    RigidBody* goneBody = Body(gone);
    SceneObject* kept = Make("Kept", Vec3(3, 0.5f, 0));
    Collider* keptCollider = AddBox(kept, Vec3(1));
    RigidBody* keptBody = Body(kept);
    world.Frames(150);
    static_cast<BoxCollider*>(goneCollider)->SetSize(Vec3(2));
    goneBody->SetMass(5);
    goneBody->AddForce(Vec3(0, 100, 0), ForceMode::Impulse);
    keptBody->SetMass(3);
    keptCollider->SetEnabled(false);  // its slot goes, the body stays
    scene().Destroy(gone);
    world.Frames(2);
    keptCollider->SetEnabled(true);
    static_cast<BoxCollider*>(keptCollider)->SetSize(Vec3(1, 3, 1));
    world.Frames(50);
    // The body stands on the floor on its new, taller box.
    EXPECT_NEAR(kept->GetTransform().Position().y, 1.5f, 0.05f);
    (void)floor;
}

}  // namespace
