/*
 * Builds particle systems from JSON, steps them through a test world in frames of 1/30 s or
 * directly by hand, and compares counts, motion and drawn triangles with numbers worked out
 * beforehand. The fixture puts a camera in the scene first; a test then adds its emitter and reads
 * the particles or the last rendered frame. Particles appear when time is stepped, even by 0 s,
 * and not at the call that starts a system, so counts are read after a step.
 */
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Component types are registered before the first JSON is loaded, because the JSON asks for them
// by name.
struct ParticleTest : ::testing::Test {
    ParticleTest() {
        RegisterRenderComponents();
        world.FromJson(
            R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})");
    }
    // The text lands right after the "type" pair and its comma, so it must be JSON pairs without a
    // trailing comma. The scene keeps the component: the pointer ends with its object, and is null
    // when no object was made.
    ParticleSystem* Make(const std::string& fields) {
        SceneObject* o =
            world.FromJson(R"({"name": "Fx", "components": [{"type": "ParticleSystem", )" + fields + "}]}");
        return o ? o->GetComponent<ParticleSystem>() : nullptr;
    }
    const RenderFrame& Frame() { return world.GetEngine().GetSystem<RenderSystem>().LastFrame(); }
    TestWorld world;
};

}  // namespace

TEST_F(ParticleTest, BurstAndRateEmitOverACycle) {
    // 1/30 s frames: 30 frames are one second.
    struct Case {
        // Lifetime and duration of 100 s rule out deaths and a second burst, so the count is burst
        // + rate * frames / 30. Third row: 5 + 15 * 14 / 30 = 12.
        int burst;
        float rate;
        int frames;
        int expected;
    } cases[] = {{12, 0, 1, 12}, {0, 30, 30, 30}, {5, 15, 14, 12}, {0, 0, 30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "burst " << c.burst << " rate " << c.rate);
        ParticleSystem* ps = Make(R"("startLifetime": 100, "duration": 100, "burstCount": )" + std::to_string(c.burst) +
                                  R"(, "emissionRate": )" + std::to_string(c.rate));
        ASSERT_TRUE(ps);
        EXPECT_TRUE(ps->IsPlaying());  // playOnAwake
        world.Frames(c.frames);
        EXPECT_EQ(ps->ParticleCount(), c.expected);
        world.GetScene().Destroy(&ps->GetSceneObject());
        world.Frames(1);
    }
}

TEST_F(ParticleTest, CountsFromContentAreCapped) {
    // An oversized burst or rate warns even where the system's own limit of 50 decides the count.
    // Negative numbers count as zero, without a warning. The rate 1e38 fits a float, but one
    // frame's share, about 3e36, is far beyond an int, so it must be limited before it becomes a
    // count.
    struct Case {
        const char* fields;
        int expected;
        bool warned;
    } cases[] = {
        {R"("maxParticles": 2000000000, "burstCount": 2000000000, "emissionRate": 0)", ParticleSystem::MAX_PARTICLES,
         true},
        {R"("maxParticles": 2000000000, "burstCount": 0, "emissionRate": 1e38)", ParticleSystem::MAX_PARTICLES, true},
        {R"("maxParticles": 50, "burstCount": 1e12, "emissionRate": 1e38)", 50, true},
        {R"("maxParticles": 50, "burstCount": -5, "emissionRate": 0)", 0, false},
        {R"("maxParticles": -1, "burstCount": 10, "emissionRate": 30)", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        LogCapture log;
        ParticleSystem* ps = Make(std::string(R"("startLifetime": 100, )") + c.fields);
        ASSERT_TRUE(ps);
        world.Frames(3);
        EXPECT_EQ(ps->ParticleCount(), c.expected);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "capped at 10000"), c.warned);
        world.GetScene().Destroy(&ps->GetSceneObject());
        world.Frames(1);
    }
}

TEST_F(ParticleTest, StopEndsEmissionAndParticlesDieOut) {
    ParticleSystem* ps = Make(R"("startLifetime": 0.5, "emissionRate": 60, "burstCount": 3)");
    // Ten frames are a third of a second, less than the lifetime, so nothing has died yet: 3 + 60
    // * 10 / 30 = 23.
    world.Frames(10);
    const int alive = ps->ParticleCount();
    EXPECT_GT(alive, 3);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    world.Frames(1);
    EXPECT_LE(ps->ParticleCount(), alive);
    world.GameSeconds(0.6);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    world.Frames(1);
    EXPECT_EQ(ps->ParticleCount(), 5);  // the burst of 3 plus 60/30 from the first frame's rate
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(ParticleTest, NonLoopingSystemFinishesAndLoopingOneBurstsEachCycle) {
    ParticleSystem* once =
        Make(R"("looping": false, "duration": 0.5, "startLifetime": 0.2, "emissionRate": 0, "burstCount": 4)");
    ParticleSystem* loop =
        Make(R"("looping": true, "duration": 0.5, "startLifetime": 10, "emissionRate": 0, "burstCount": 4)");
    // 1.1 s is past the single run's last death (0.5 + 0.2 s) and before the loop's fourth burst
    // at 1.5 s. The loop's particles live 10 s, so three bursts of 4 are all still there.
    world.GameSeconds(1.1);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(once->ParticleCount(), 0);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(loop->ParticleCount(), 12);  // cycles starting at 0, 0.5 and 1.0 s
}

TEST_F(ParticleTest, MotionFollowsSpeedConeAndScaledGravity) {
    ParticleSystem* ps = Make(R"("burstCount": 50, "emissionRate": 0, "startSpeed": 2, "spreadAngle": 0,
        "gravityModifier": 1, "startLifetime": 10, "randomSeed": 7)");
    ps->GetTransform().SetEulerAngles({-90, 0, 0});  // forward turned to +Y
    world.Frames(1);                                 // emitted at the emitter
    // The emitting frame must not move the particles as well: a sixteenth step would take another
    // 9.81 / 30 = 0.33 off the speed, far over the tolerance. Fifteen steps give 2 - 4.905 =
    // -2.905.
    world.Frames(15);                                // half a second in flight
    ASSERT_EQ(ps->ParticleCount(), 50);
    for (const Particle& p : ps->Particles()) {
        EXPECT_NEAR(p.position.x, 0, 1e-4f);
        EXPECT_NEAR(p.position.z, 0, 1e-4f);
        // Semi-implicit steps of 1/30 s: v after n steps = 2 - 9.81 n dt.
        EXPECT_NEAR(p.velocity.y, 2 - 9.81f * 0.5f, 1e-3f);
        EXPECT_LT(p.position.y, 2 * 0.5f);
    }

    // Time scale 0 freezes them.
    const Vec3 before = ps->Particles()[0].position;
    // The scale is global, so it goes back to 1 below for later tests. EXPECT does not leave the
    // function on failure, so that line is still reached.
    Time::SetTimeScale(0);
    world.Frames(5);
    EXPECT_EQ(ps->Particles()[0].position, before);
    Time::SetTimeScale(1);
}

TEST_F(ParticleTest, SpreadStaysInsideTheCone) {
    ParticleSystem* ps = Make(R"("burstCount": 200, "emissionRate": 0, "startSpeed": 1, "spreadAngle": 30)");
    world.Frames(1);
    // The emitter is not turned, so its axis is +Z, and a particle's angle from it is the arc
    // cosine of its unit velocity's z.
    float widest = 0;
    for (const Particle& p : ps->Particles())
        widest = std::max(widest, glm::degrees(std::acos(glm::normalize(p.velocity).z)));
    EXPECT_LE(widest, 30.01f);
    EXPECT_GT(widest, 20.0f);  // and actually spreads
}

TEST_F(ParticleTest, DisabledRendererHidesButKeepsSimulatingAndHiddenObjectFreezes) {
    ParticleSystem* ps = Make(R"("startLifetime": 100, "emissionRate": 30, "startSize": 0.5)");
    world.Frames(3);
    EXPECT_EQ(Frame().particleCount, ps->ParticleCount());
    EXPECT_EQ(Frame().particleTriangles.size(), static_cast<size_t>(ps->ParticleCount()) * 6);

    ps->SetEnabled(false);
    const int before = ps->ParticleCount();
    world.Frames(3);
    // Disabling the component stops only the drawing: 30 per second is one particle a frame, so
    // three frames add three.
    EXPECT_EQ(ps->ParticleCount(), before + 3);
    EXPECT_EQ(Frame().particleCount, 0);

    ps->SetEnabled(true);
    // Deactivating the whole object goes further than disabling the component: emission halts too.
    ps->GetSceneObject().SetActive(false);
    const int frozen = ps->ParticleCount();
    world.Frames(3);
    EXPECT_EQ(ps->ParticleCount(), frozen);
}

TEST_F(ParticleTest, PlayWithChildrenAndPlayOnAwakeOff) {
    SceneObject* root =
        world.FromJson(R"({"name": "Slam", "components": [{"type": "ParticleSystem", "playOnAwake": false,
        "burstCount": 2, "emissionRate": 0}], "children": [{"name": "Debris", "components": [
        {"type": "ParticleSystem", "playOnAwake": false, "burstCount": 3, "emissionRate": 0}]}]})");
    auto* top = root->GetComponent<ParticleSystem>();
    auto* child = root->GetTransform().GetChild(0)->GetSceneObject().GetComponent<ParticleSystem>();
    ASSERT_TRUE(child);
    world.Frames(2);
    EXPECT_FALSE(top->IsPlaying());
    EXPECT_EQ(top->ParticleCount() + child->ParticleCount(), 0);
    // With false only the top system starts; the later Play without an argument starts the child
    // as well.
    top->Play(false);
    world.Frames(1);
    EXPECT_EQ(top->ParticleCount(), 2);
    EXPECT_EQ(child->ParticleCount(), 0);
    top->Stop();
    top->Play();
    world.Frames(1);
    EXPECT_EQ(child->ParticleCount(), 3);
}

TEST_F(ParticleTest, BillboardsFaceTheCamera) {
    ParticleSystem* ps = Make(R"("burstCount": 1, "emissionRate": 0, "startSpeed": 0, "startSize": 2, "endSize": 2)");
    world.Frames(1);
    world.Frames(1);
    ASSERT_EQ(Frame().particleTriangles.size(), 6u);
    // The camera looks along +Z: the quad spans x and y by the size and has no depth.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const ColorVertex& v : Frame().particleTriangles) {
        // The box around the six vertices has the quad's own size only because the camera is not
        // turned.
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    EXPECT_NEAR(hi.x - lo.x, 2, 1e-4f);
    EXPECT_NEAR(hi.y - lo.y, 2, 1e-4f);
    EXPECT_NEAR(hi.z - lo.z, 0, 1e-4f);
    (void)ps;
}

// Variety keeps every particle inside its range, spread over it rather than all equal; drag
// slows a burst; without the fields the particles stay identical.
TEST_F(ParticleTest, VarietyAndDragShapeABurst) {
    struct Case {
        const char* fields;
        // Randomness r draws between value * (1 - r) and value: 0.5 on speed 10 gives 5 to 10,
        // 0.25 on lifetime 2 gives 1.5 to 2. A randomness of 7 acts like 1, so speeds stay within
        // 0 to 10.
        float speedLo, speedHi, lifeLo, lifeHi, sizeLo, sizeHi;
    } cases[] = {
        {R"("startSpeed": 10, "startLifetime": 2, "burstCount": 200)", 10, 10, 2, 2, 1, 1},
        {R"("startSpeed": 10, "startLifetime": 2, "burstCount": 200, "speedRandomness": 0.5, "lifetimeRandomness": 0.25,
            "sizeRandomness": 1)",
         5, 10, 1.5f, 2, 0, 1},
        {R"("startSpeed": 10, "startLifetime": 2, "burstCount": 200, "speedRandomness": 7)", 0, 10, 2, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        ParticleSystem* ps = Make(std::string(c.fields) + R"(, "duration": 100, "emissionRate": 0, "spreadAngle": 0)");
        ASSERT_TRUE(ps);
        // Clear and Restart leave exactly one burst to come, and a step of 0 s emits it without
        // time passing, so speeds are read as drawn, before any later motion changes them.
        ps->Clear();
        ps->Restart();
        ps->Simulate(0);
        ASSERT_EQ(ps->ParticleCount(), 200);
        // The gap between slowest and fastest must fill 80 % of the range, so at least 4 for
        // speeds from 5 to 10.
        float sLo = 1e9f, sHi = -1e9f;
        for (const Particle& p : ps->Particles()) {
            const float v = glm::length(p.velocity);
            sLo = std::min(sLo, v);
            sHi = std::max(sHi, v);
            EXPECT_GE(p.lifetime, c.lifeLo - 1e-4f);
            EXPECT_LE(p.lifetime, c.lifeHi + 1e-4f);
            EXPECT_GE(p.size, c.sizeLo - 1e-4f);
            EXPECT_LE(p.size, c.sizeHi + 1e-4f);
        }
        EXPECT_GE(sLo, c.speedLo - 1e-3f);
        EXPECT_LE(sHi, c.speedHi + 1e-3f);
        // Spread over the range: the drawn values cover most of it.
        EXPECT_GE(sHi - sLo, (c.speedHi - c.speedLo) * 0.8f);
        world.GetScene().Destroy(&ps->GetSceneObject());
        world.Frames(1);
    }
    ParticleSystem* slowed = Make(R"("startSpeed": 10, "startLifetime": 10, "burstCount": 1, "duration": 100,
        "emissionRate": 0, "drag": 2)");
    ASSERT_TRUE(slowed);
    slowed->Restart();
    slowed->Simulate(0);
    // Drag decays the speed exponentially: 10 * exp(-2 * 0.5) = 3.68. A linear step, 10 * (1 - 2 *
    // 0.5), would stop the particle dead.
    slowed->Simulate(0.5f);
    ASSERT_EQ(slowed->ParticleCount(), 1);
    EXPECT_NEAR(glm::length(slowed->Particles()[0].velocity), 10 * std::exp(-1.0f), 1e-3f);
}

// An effect moved into place after it was made starts over there: nothing it emitted at its
// first position survives a restart, and the burst comes out at the new one.
TEST_F(ParticleTest, RestartEmitsWhereTheSystemIsNow) {
    ParticleSystem* ps = Make(R"("startSpeed": 0, "startLifetime": 5, "burstCount": 6, "duration": 1, "looping": false,
        "emissionRate": 0)");
    ASSERT_TRUE(ps);
    world.Frames(1);
    ASSERT_EQ(ps->ParticleCount(), 6);
    // At speed 0 a particle stays where it was born, so its position shows where the emitter stood
    // then.
    ps->GetTransform().SetPosition({40, 2, 0});
    ps->Restart();
    EXPECT_EQ(ps->ParticleCount(), 0);
    world.Frames(1);
    ASSERT_EQ(ps->ParticleCount(), 6);
    for (const Particle& p : ps->Particles()) EXPECT_NEAR(glm::length(p.position - Vec3(40, 2, 0)), 0, 1e-4f);
    // A finished system that does not play on awake stays quiet.
    ParticleSystem* idle = Make(R"("playOnAwake": false, "burstCount": 3)");
    ASSERT_TRUE(idle);
    idle->Restart();
    world.Frames(1);
    EXPECT_EQ(idle->ParticleCount(), 0);
}
