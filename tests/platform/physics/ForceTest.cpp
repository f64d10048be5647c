/*
 * Applies forces to spheres without gravity, runs one step and compares the resulting velocities
 * with values worked out by hand. Each test keeps its bodies in the same order as its case table,
 * so one index finds both. Forces are queued by the call and take effect in the next step, so
 * velocities are read after stepping.
 */
#include <cmath>

#include "PhysicsFixture.h"

using namespace platform;
using physics_test::PhysicsFixture;

namespace {

class Forces : public PhysicsFixture {};

TEST_F(Forces, EachModeChangesVelocityByItsRuleAtTheNextStep) {
    struct Case {
        const char* name;
        ForceMode mode;
        bool kinematic;
        float expectedVx;  // mass 2, value 4, step 0.02 s
    };
    const Case cases[] = {
        {"force", ForceMode::Force, false, 4 * 0.02f / 2},
        {"acceleration", ForceMode::Acceleration, false, 4 * 0.02f},
        {"impulse", ForceMode::Impulse, false, 4 / 2.0f},
        {"velocity change", ForceMode::VelocityChange, false, 4.0f},
        {"kinematic ignores it", ForceMode::VelocityChange, true, 0.0f},
    };
    std::vector<RigidBody*> bodies;
    float z = 0;
    for (const Case& c : cases) {
        // Spheres of radius 0.5 set 3 apart never touch, so a velocity can come only from the
        // applied force.
        SceneObject* o = Make(c.name, Vec3(0, 0, z += 3));
        bodies.push_back(Body(o, c.kinematic, false, 2.0f));
        Sphere(o, 0.5f);
    }
    world.PhysicsSteps(1);
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->AddForce(Vec3(4, 0, 0), cases[i].mode);
    for (RigidBody* rb : bodies) EXPECT_EQ(rb->Velocity().x, 0.0f);  // nothing until the step
    world.PhysicsSteps(1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(bodies[i]->Velocity().x, cases[i].expectedVx, 1e-5f);
        EXPECT_NEAR(glm::length(bodies[i]->AngularVelocity()), 0.0f, 1e-6f);
    }
    // Forces do not carry over to the following step.
    world.PhysicsSteps(1);
    // 4 N on 2 kg for 0.02 s gives 0.04 m/s; a force that carried over would give 0.08.
    EXPECT_NEAR(bodies[0]->Velocity().x, cases[0].expectedVx, 1e-5f);
}

TEST_F(Forces, ExplosionPushesAwayAndUpFallingOffWithDistance) {
    struct Case {
        const char* name;
        Vec3 position;  // of a sphere of radius 0.5, mass 1
        Vec3 velocity;  // after one step of an explosion (100, origin, radius 5, up 1)
    };
    // `d` is the distance from the explosion to the nearest surface point `p`. For "near" that is
    // 2 - 0.5 = 1.5, so the speed is 100 · (1 - 1.5/5) · 0.02 = 1.4 m/s along (1.5, 1, 0). The
    // lift of 1 tilts the direction only and leaves the falloff alone. With mass 1 the impulse
    // equals the velocity.
    auto push = [](float d, Vec3 p) {  // force·falloff·dt along p − (0, −1, 0)
        return glm::normalize(p + Vec3(0, 1, 0)) * (100 * (1 - d / 5) * 0.02f);
    };
    // The last sphere's surface is at 5.6 - 0.5 = 5.1, outside the radius of 5.
    const Case cases[] = {
        {"near", Vec3(2, 0, 0), push(1.5f, Vec3(1.5f, 0, 0))},
        {"further", Vec3(4, 0, 0), push(3.5f, Vec3(3.5f, 0, 0))},
        {"to the side", Vec3(0, 0, -3), push(2.5f, Vec3(0, 0, -2.5f))},
        {"centre inside it: pushed from its centre", Vec3(0, 0.2f, 0), push(0.2f, Vec3(0, 0.2f, 0))},
        {"just beyond the radius", Vec3(5.6f, 0, 0), Vec3(0.0f)},
    };
    std::vector<RigidBody*> bodies;
    for (const Case& c : cases) {
        SceneObject* o = Make(c.name, c.position);
        bodies.push_back(Body(o, false, false));
        Sphere(o, 0.5f);
    }
    world.PhysicsSteps(1);
    for (RigidBody* rb : bodies) rb->AddExplosionForce(100, Vec3(0.0f), 5, 1);
    world.PhysicsSteps(1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(glm::length(bodies[i]->Velocity() - cases[i].velocity), 0.0f, 1e-3f);
    }
    EXPECT_GT(glm::length(bodies[0]->Velocity()), glm::length(bodies[1]->Velocity()));
    // Pushed at its surface, tilted upwards, off the line through its centre: it turns.
    EXPECT_LT(bodies[0]->AngularVelocity().z, -0.1f);
    // The push goes through this sphere's centre, so it has no lever arm.
    EXPECT_NEAR(glm::length(bodies[3]->AngularVelocity()), 0.0f, 1e-5f);
}

}  // namespace
