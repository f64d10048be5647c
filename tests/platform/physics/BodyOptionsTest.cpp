/*
 * Checks how surface materials, sleep options and shared collision shapes behave in a running
 * physics world. The table-driven tests build a small scene for each case, step the world at 50
 * frames per second, compare positions, speeds or sleep states with bounds, then destroy the scene
 * so the next case starts empty. The shared-shape tests count the shapes the world holds and check
 * that colliders sharing one are still told apart in trigger events.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "PhysicsFixture.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;
using physics_test::PhysicsFixture;

namespace {

class Material : public PhysicsFixture {};

// The bounds fit multiplying the two bounce values: 1 and 0.5 give 0.5, so the ball regains a
// quarter of its 2.5 m drop and its centre rises to about 1.1. A zero on the floor cancels the
// ball's 1.
TEST_F(Material, BouncinessOfBothSurfacesSetsTheRebound) {
    struct Case {
        const char* name;
        float floor, ball;
        float minPeak, maxPeak;  // highest centre after the first impact; dropped from 3 (0.5 at rest)
    };
    const Case cases[] = {
        {"default: no bounce", 0.0f, 0.0f, 0.0f, 0.55f},
        {"half", 1.0f, 0.5f, 0.8f, 1.6f},
        {"elastic", 1.0f, 1.0f, 2.3f, 3.1f},
        {"one side without bounce", 0.0f, 1.0f, 0.0f, 0.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* floor = Floor();
        floor->GetComponent<BoxCollider>()->SetMaterial({0.5f, c.floor});
        SceneObject* ball = Make("Ball", Vec3(0, 3, 0));
        Sphere(ball, 0.5f)->SetMaterial({0.5f, c.ball});
        RigidBody* rb = Body(ball);
        rb->SetAngularDrag(0.0f);
        bool bounced = false;
        float peak = 0.0f;
        for (int step = 0; step < 150; ++step) {
            world.Frames(1);
            if (rb->Velocity().y > 0.5f) bounced = true;
            // Heights count only once the ball has turned upwards, or the starting height of 3
            // would be the peak. Without a rebound, recording starts after step 60: the drop takes
            // about 0.71 s, or 36 steps, so by then the ball lies at 0.5.
            if (bounced || step > 60) peak = std::max(peak, ball->GetTransform().Position().y);
        }
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
        scene().Destroy(floor);
        scene().Destroy(ball);
        // Destruction is carried out at the end of a frame, so this one removes the old floor and
        // ball before the next case makes its own.
        world.Frames(1);
    }
}

// Friction values multiply as well: 0.5 on each side gives 0.25, a slowdown of about 2.45 m/s², so
// 4 m/s drops to about 0.3 after 1.5 s. With 1 on both sides the box stops in about 0.4 s.
TEST_F(Material, FrictionOfBothSurfacesSlowsASlidingBoxAndEditsApplyAtTheNextStep) {
    struct Case {
        const char* name;
        float floor, box;
        std::optional<float> boxLater;  // set after 0.5 s
        float minSpeed, maxSpeed;       // after 1.5 s, from 4 m/s
    };
    const Case cases[] = {
        {"default 0.5 each: 0.25 g", 0.5f, 0.5f, {}, 0.0f, 0.8f},
        {"no friction on the box", 1.0f, 0.0f, {}, 3.9f, 4.1f},
        {"full friction stops it", 1.0f, 1.0f, {}, 0.0f, 0.05f},
        {"friction switched on while sliding", 1.0f, 0.0f, 1.0f, 0.0f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* floor = Floor();
        floor->GetComponent<BoxCollider>()->SetMaterial({c.floor, 0.0f});
        SceneObject* box = Make("Box", Vec3(0, 0.5f, 0));
        BoxCollider* collider = Box(box, Vec3(1));
        collider->SetMaterial({c.box, 0.0f});
        RigidBody* rb = Body(box);
        // With friction 1 the braking force at the base is just enough to tip a cube, so rotation
        // is frozen and the speed along x measures sliding alone.
        rb->SetConstraints(RigidbodyConstraints::FREEZE_ROTATION);
        rb->SetVelocity(Vec3(4, 0, 0));
        world.Frames(25);
        if (c.boxLater) {
            EXPECT_GT(rb->Velocity().x, 3.9f);
            collider->SetMaterial({*c.boxLater, 0.0f});
        }
        world.Frames(50);
        EXPECT_GE(rb->Velocity().x, c.minSpeed);
        EXPECT_LE(rb->Velocity().x, c.maxSpeed);
        scene().Destroy(floor);
        scene().Destroy(box);
        world.Frames(1);
    }
}

// Both boxes get the same 5 s at rest: the one that may sleep shows that this is long enough, so
// the other stays awake because of its option. The second half swaps the options and expects the
// opposite result.
TEST_F(Material, ABodyThatMayNotSleepStaysAwakeAndSwitchingItOffWakesIt) {
    Floor();
    SceneObject* sleeper = Make("Sleeper", Vec3(-3, 0.5f, 0));
    Box(sleeper, Vec3(1));
    RigidBody* canSleep = Body(sleeper);
    SceneObject* awake = Make("Awake", Vec3(3, 0.5f, 0));
    Box(awake, Vec3(1));
    RigidBody* neverSleeps = Body(awake);
    neverSleeps->SetCanSleep(false);
    world.Frames(250);  // 5 s at rest
    EXPECT_TRUE(canSleep->IsSleeping());
    EXPECT_FALSE(neverSleeps->IsSleeping());
    neverSleeps->Sleep();  // only stops it
    world.Frames(1);
    EXPECT_FALSE(neverSleeps->IsSleeping());

    canSleep->SetCanSleep(false);
    world.Frames(1);
    EXPECT_FALSE(canSleep->IsSleeping());
    neverSleeps->SetCanSleep(true);
    world.Frames(250);
    EXPECT_TRUE(neverSleeps->IsSleeping());
    EXPECT_FALSE(canSleep->IsSleeping());
}

TEST_F(Material, ASleepThresholdLetsASlowBodyRestAndEditsApplyAtTheNextStep) {
    struct Case {
        const char* name;
        float threshold;             // m/s
        std::optional<float> later;  // set after 1 s
        bool asleep;                 // after 4 s sliding at 0.5 m/s on ice
    };
    const Case cases[] = {
        {"default 0.1: stays awake", 0.1f, {}, false},
        {"1: falls asleep", 1.0f, {}, true},
        {"raised while sliding", 0.1f, 1.0f, true},
        {"below zero: never slow enough", -1.0f, {}, false},
        {"not a number: never slow enough", std::nanf(""), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* floor = Floor();
        floor->GetComponent<BoxCollider>()->SetMaterial({0.0f, 0.0f});
        SceneObject* box = Make("Box", Vec3(0, 0.5f, 0));
        Box(box, Vec3(1))->SetMaterial({0.0f, 0.0f});
        RigidBody* rb = Body(box);
        rb->SetConstraints(RigidbodyConstraints::FREEZE_ROTATION);
        rb->SetSleepThreshold(c.threshold);
        rb->SetVelocity(Vec3(0.5f, 0, 0));
        world.Frames(50);
        // The raised limit has 3 s left to act. The box still slides at 0.5 m/s, above the old
        // limit of 0.1 and below the new one of 1.
        if (c.later) rb->SetSleepThreshold(*c.later);
        world.Frames(150);
        EXPECT_EQ(rb->IsSleeping(), c.asleep);
        // Asleep it stops where it is; awake it keeps sliding.
        EXPECT_NEAR(box->GetTransform().Position().x, c.asleep ? 1.5f : 2.0f, c.asleep ? 0.5f : 0.05f);
        scene().Destroy(floor);
        scene().Destroy(box);
        world.Frames(1);
    }
}

}  // namespace

namespace {

class SharedShapes : public PhysicsFixture {
protected:
    PhysicsWorld& physics() { return world.GetEngine().GetSystem<PhysicsWorld>(); }
};

// Colliders share a shape when their scaled sizes match; centre, trigger flag and body do not
// count. Scales 1 to 4 from i % 4 make four capsule sizes, and with the floor's box that is five.
TEST_F(SharedShapes, CollidersOfTheSameScaledSizeShareOneShape) {
    struct Case {
        const char* name;
        std::function<void(SceneObject*, int)> add;
        size_t shapes;  // with the floor's
    };
    const Case cases[] = {
        {"twenty equal spheres", [this](SceneObject* o, int) { Sphere(o, 0.5f); }, 2},
        {"other centres, same size",
         [this](SceneObject* o, int i) { Sphere(o, 0.5f)->SetCenter(Vec3(0, 0.1f * i, 0)); }, 2},
        {"a trigger and a solid of one size", [this](SceneObject* o, int i) { Box(o, Vec3(1), i % 3 == 0); }, 2},
        {"scaled objects: one shape per scale",
         [this](SceneObject* o, int i) {
             o->GetTransform().SetLocalScale(Vec3(1.0f + static_cast<float>(i % 4)));
             Capsule(o, 0.3f, 1.2f, 1);
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* floor = Floor();
        std::vector<SceneObject*> made;
        for (int i = 0; i < 20; ++i) {
            SceneObject* o = Make("Part", Vec3(2.0f * i, 3, 0));
            c.add(o, i);
            if (i % 2) Body(o);
            made.push_back(o);
        }
        world.Frames(1);
        EXPECT_EQ(physics().ShapeCount(), c.shapes);
        for (SceneObject* o : made) scene().Destroy(o);
        scene().Destroy(floor);
        world.Frames(2);  // destroyed at the end of the first frame, let go at the next step
        EXPECT_EQ(physics().ShapeCount(), 0u);
    }
}

// Both spheres use one shape, so the event has to name the collider's own object. Right starts
// inside the zone at x = 1. Moving the pair to x = 2 puts Right at 3 and Left at 1, so one leaves
// as the other enters.
TEST_F(SharedShapes, ATriggerNamesThePartOfABodyThatEnteredItWhenThePartsShareAShape) {
    SceneObject* zone = Make("Zone", Vec3(1, 0, 0));
    Box(zone, Vec3(0.5f), true);
    Record(zone, "zone");
    SceneObject* pair = Make("Pair", Vec3(0, 0, 0));
    Body(pair, true, false);
    Sphere(Make("Left", Vec3(-1, 0, 0), &pair->GetTransform()), 0.2f);
    Sphere(Make("Right", Vec3(1, 0, 0), &pair->GetTransform()), 0.2f);
    world.Frames(2);
    EXPECT_EQ(physics().ShapeCount(), 2u);
    EXPECT_EQ(events, (std::vector<std::string>{"zone enter Right"}));
    pair->GetTransform().SetPosition(Vec3(2, 0, 0));
    world.Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"zone enter Right", "zone exit Right", "zone enter Left"}));
}

}  // namespace
