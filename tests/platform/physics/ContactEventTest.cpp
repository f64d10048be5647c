/*
 * Checks when trigger and collision callbacks arrive, in what order and at which objects.
 * Recorders append a line of text to one shared event list; the tests run a fixed number of
 * physics steps of 0.02 s and compare the whole list, so a missing, repeated, extra or misplaced
 * event fails. Scenes range from a body crossing one zone to resting bodies whose overlap is
 * changed by teleports, layer settings or collider switches.
 */
#include "PhysicsFixture.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;
using physics_test::PhysicsFixture;
using physics_test::StepHook;

namespace {

using Events = std::vector<std::string>;

class ContactEvents : public PhysicsFixture {};

TEST_F(ContactEvents, TriggerReportsOneEnterAndOneExitAsABodyPassesThrough) {
    enum class Drive { VELOCITY, CAPSULE, KINEMATIC_TRANSFORM, KINEMATIC_MOVE, TRIGGER_ON_MOVER };
    struct Case {
        const char* name;
        Drive drive;
    };
    const Case cases[] = {
        {"dynamic body with velocity", Drive::VELOCITY},
        {"upright capsule with velocity", Drive::CAPSULE},
        {"kinematic body placed by code", Drive::KINEMATIC_TRANSFORM},
        {"kinematic body moved with MovePosition", Drive::KINEMATIC_MOVE},
        {"trigger on the moving body, solid static box", Drive::TRIGGER_ON_MOVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const bool moverIsTrigger = c.drive == Drive::TRIGGER_ON_MOVER;
        SceneObject* zone = Make("Zone", Vec3(0, 0, 0));
        Box(zone, Vec3(2, 2, 2), !moverIsTrigger);
        Record(zone, "zone");
        SceneObject* mover = Make("Mover", Vec3(-3, 0, 0));
        RigidBody* rb = Body(mover, c.drive == Drive::KINEMATIC_TRANSFORM || c.drive == Drive::KINEMATIC_MOVE, false);
        if (c.drive == Drive::CAPSULE)
            Capsule(mover, 0.25f, 1.0f, 1);
        else
            Sphere(mover, 0.25f, moverIsTrigger);
        Record(mover, "mover");
        // NaN stands for not seen yet. It also fails the range checks below, since comparisons
        // with NaN are false, so an event that never came cannot pass.
        float enteredAt = NAN, leftAt = NAN;
        mover->GetComponent<physics_test::Recorder>()->onEnter = [&](Collider&) { enteredAt = rb->Position().x; };
        auto* hook = mover->AddComponent<StepHook>();
        hook->run = [&, rb, mover] {
            const Vec3 next = rb->Position() + Vec3(0.1f, 0, 0);
            if (c.drive == Drive::KINEMATIC_TRANSFORM) mover->GetTransform().SetPosition(next);
            if (c.drive == Drive::KINEMATIC_MOVE) rb->MovePosition(next);
            if (events.size() == 4 && std::isnan(leftAt)) leftAt = rb->Position().x;
        };
        if (c.drive == Drive::VELOCITY || c.drive == Drive::CAPSULE || moverIsTrigger)
            rb->SetVelocity(Vec3(5, 0, 0));  // 0.1 per step
        world.PhysicsSteps(70);
        EXPECT_EQ(events, (Events{"zone enter Mover", "mover enter Zone", "zone exit Mover", "mover exit Zone"}));
        // Exact shapes: the mover (0.25 wide on each side) touches the box once its centre
        // passes x = -1.25 and leaves once past x = 1.25.
        EXPECT_GE(enteredAt, -1.25f);
        // One step is 0.1 long, so the entry is seen at most that far beyond -1.25; the extra 1e-4
        // covers rounding from adding up the steps.
        EXPECT_LE(enteredAt, -1.15f + 1e-4f);
        EXPECT_GE(leftAt, 1.25f);
        EXPECT_LE(leftAt, 1.35f + 1e-4f);
        scene().Destroy(zone);
        scene().Destroy(mover);
        // The hook refers to locals of this pass of the loop, so the frame that removes it has to
        // run before they go out of scope.
        world.Frames(1);
    }
}

TEST_F(ContactEvents, LeavingOneZoneAndEnteringTheNextInOneStepReportsTheExitFirst) {
    Box(Make("First", Vec3(-1, 0, 0)), Vec3(2, 2, 2), true);
    Box(Make("Second", Vec3(1.52f, 0, 0)), Vec3(2, 2, 2), true);  // starts 0.02 after the first ends
    SceneObject* mover = Make("Mover", Vec3(-3, 0, 0));
    Body(mover, false, false)->SetVelocity(Vec3(5, 0, 0));
    Sphere(mover, 0.25f);
    Record(mover, "mover");
    world.PhysicsSteps(40);
    EXPECT_EQ(events, (Events{"mover enter First", "mover exit First", "mover enter Second"}));
}

TEST_F(ContactEvents, NoTriggerEventsWithoutABody) {
    SceneObject* zone = Make("Zone", Vec3(0, 0, 0));
    Box(zone, Vec3(2, 2, 2), true);
    Record(zone, "zone");
    SceneObject* wall = Make("Wall", Vec3(0.5f, 0, 0));
    Box(wall, Vec3(1, 1, 1));
    Record(wall, "wall");
    SceneObject* other = Make("OtherZone", Vec3(-0.5f, 0, 0));
    Sphere(other, 0.5f, true);
    Record(other, "other");
    world.PhysicsSteps(5);
    wall->GetTransform().SetPosition(Vec3(0.4f, 0, 0));  // static colliders moved by code
    world.PhysicsSteps(5);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(events.empty()) << events.front();

    // A body joining the overlap makes it count; it is the body's side that matters.
    Body(wall, true);
    world.PhysicsSteps(2);
    EXPECT_EQ(events, (Events{"zone enter Wall", "wall enter Zone", "wall enter OtherZone", "other enter Wall"}));
}

// On the zone's side both recorders of the trigger object are told, even the disabled one, then
// the body above it, but not a child of the zone. On the ball's side only the object with the body
// is told, not the child holding the collider. 30 steps bring the ball to x = 0, so no exit
// appears.
TEST_F(ContactEvents, CallbacksReachTheTriggerObjectItsBodyAndTheOtherBody) {
    SceneObject* zoneRoot = Make("ZoneRoot", Vec3(0, 0, 0));
    Body(zoneRoot, true);
    Record(zoneRoot, "zoneRoot");
    SceneObject* zone = Make("ZoneChild", Vec3(0, 0, 0), &zoneRoot->GetTransform());
    Box(zone, Vec3(2, 2, 2), true);
    Record(zone, "zoneChild");
    Record(zone, "disabled")->SetEnabled(false);
    SceneObject* ballRoot = Make("BallRoot", Vec3(-3, 0, 0));
    Body(ballRoot, false, false)->SetVelocity(Vec3(5, 0, 0));
    Record(ballRoot, "ballRoot");
    SceneObject* ball = Make("BallChild", Vec3(0, 0, 0), &ballRoot->GetTransform());
    Sphere(ball, 0.25f);
    Record(ball, "ballChild");
    SceneObject* hidden = Make("Hidden", Vec3(0, 0, 0), &zone->GetTransform());
    Record(hidden, "hidden");
    world.PhysicsSteps(30);
    EXPECT_EQ(events, (Events{"zoneChild enter BallChild", "disabled enter BallChild", "zoneRoot enter BallChild",
                              "ballRoot enter ZoneChild"}));
}

TEST_F(ContactEvents, CollisionEnterFiresOnceOnBothSidesWithContactData) {
    Floor();
    physics_test::Recorder* floor = Record(scene().Find("Floor"), "floor");
    SceneObject* ball = Make("Ball", Vec3(0, 2, 0));
    Body(ball, false, true, 2.0f);
    Sphere(ball, 0.5f);
    physics_test::Recorder* rec = Record(ball, "ball");
    world.PhysicsSteps(150);
    EXPECT_EQ(events, (Events{"floor collide Ball", "ball collide Floor"}));
    ASSERT_EQ(rec->collisions.size(), 1u);
    const Collision& c = rec->collisions.front();
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.transform, &scene().Find("Floor")->GetTransform());
    ASSERT_FALSE(c.contacts.empty());
    // The normal points towards the object that receives the event: up for the ball, down for the
    // floor.
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(c.contacts.front().point.y, 0.0f, 0.05f);
    // Falling 1.5 m gives about 5.4 m/s; the floor "rises" towards the ball.
    EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.3f);
    EXPECT_GT(c.impulse.y, 0.0f);
    ASSERT_EQ(floor->collisions.size(), 1u);
    EXPECT_NEAR(floor->collisions.front().normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(floor->collisions.front().rigidbody, ball->GetComponent<RigidBody>());
}

// The boxes reach 0.1 below the floor's top and overlap each other by half their width, so both
// pairings are present, kinematic with static and kinematic with kinematic.
TEST_F(ContactEvents, NoCollisionEventsWithoutADynamicBody) {
    Floor();
    Record(scene().Find("Floor"), "floor");
    SceneObject* a = Make("KinematicA", Vec3(0, 0.4f, 0));
    Body(a, true);
    Box(a, Vec3(1, 1, 1));
    Record(a, "a");
    SceneObject* b = Make("KinematicB", Vec3(0.5f, 0.4f, 0));
    Body(b, true);
    Box(b, Vec3(1, 1, 1));
    world.PhysicsSteps(20);
    EXPECT_EQ(events, Events{});
}

// Zones and bodies left at rest long enough to fall asleep (2 s) and sit still inside the
// engine: every change that ends or starts an overlap still reports it, in the step it happens.
TEST_F(ContactEvents, OverlapsThatStartOrEndAfterEverythingRestedAreReported) {
    PhysicsWorld& physics = world.GetEngine().GetSystem<PhysicsWorld>();
    constexpr int kZone = 13, kBody = 14;
    SceneObject* zone = Make("Zone", Vec3(0));
    zone->SetLayer(kZone);
    Box(zone, Vec3(2), true);
    Record(zone, "zone");
    SceneObject* a = Make("A", Vec3(10, 0, 0));
    a->SetLayer(kBody);
    Sphere(a, 0.3f);
    RigidBody* aBody = Body(a, true);
    SceneObject* b = Make("B", Vec3(0.5f, 0, 0));
    b->SetLayer(kBody);
    Collider* bCollider = Sphere(b, 0.3f);
    Body(b, false, false);
    const auto rest = [&] { world.PhysicsSteps(120); };
    struct Phase {
        const char* name;
        std::function<void()> change;
        Events expected;    // in the step of the change
        Events afterwards;  // in the 2.4 s at rest that follow
    };
    // The phases build on each other: each starts from the scene the previous one left, so their
    // order matters. Once the kinematic move has taken A back to x = 10, for example, only B can
    // appear in the later lists.
    const Phase phases[] = {
        {"a body starts inside", [] {}, {"zone enter B"}, {}},
        {"a resting body teleported in",
         [&] { a->GetTransform().SetPosition(Vec3(-0.5f, 0, 0)); },
         {"zone enter A"},
         {}},
        {"the matrix parts them",
         [&] { physics.SetLayersCollide(kZone, kBody, false); },
         {"zone exit A", "zone exit B"},
         {}},
        {"the matrix joins them again",
         [&] { physics.SetLayersCollide(kZone, kBody, true); },
         {"zone enter A", "zone enter B"},
         {}},
        {"a kinematic body moved out by code", [&] { aBody->MovePosition(Vec3(10, 0, 0)); }, {"zone exit A"}, {}},
        {"a resting body's collider switched off and on",
         [&] {
             // The step with the collider off runs after the list was cleared, yet only the enter
             // is expected: switching a collider off ends the overlap without an exit event, and
             // switching it on again starts a new one.
             bCollider->SetEnabled(false);
             world.PhysicsSteps(1);
             bCollider->SetEnabled(true);
         },
         {"zone enter B"},
         {}},
        {"the zone moves away", [&] { zone->GetTransform().SetPosition(Vec3(0, 5, 0)); }, {"zone exit B"}, {}},
        {"the zone moves back", [&] { zone->GetTransform().SetPosition(Vec3(0)); }, {"zone enter B"}, {}},
        {"a resting body pushed out",
         [&] { b->GetComponent<RigidBody>()->SetVelocity(Vec3(0, 0, 20)); },
         {},
         {"zone exit B"}},
    };
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        events.clear();
        p.change();
        world.PhysicsSteps(1);
        // The last phase expects nothing yet: 20 m/s moves B by 0.4 in this step, while it leaves
        // the zone only beyond 1 + 0.3, so its exit falls in the rest that follows.
        EXPECT_EQ(events, p.expected);
        // Cleared again so that events from the rest, such as a false exit when bodies fall
        // asleep, show on their own.
        events.clear();
        rest();
        EXPECT_EQ(events, p.afterwards);
    }
}

}  // namespace
