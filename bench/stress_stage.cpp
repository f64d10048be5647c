// A stress stage: the busiest shipped stage (most enemies and trigger zones) loaded as the game
// loads it, then nine more copies of its enemies and zones side by side, so that the scene holds
// ten times its enemies and zones. Each run then adds never-moving objects (static colliders and
// kinematic bodies that stay put) until the scene has 1 ×, 10 × and 100 × what it had, and
// times idle headless frames: the per-frame cost should grow far less than the object count.
//
// A moving variant then adds to the stress stage 1 ×, 10 × and 100 × as many bodies as the
// busiest stage has, half kinematic (placed by their transform), half dynamic (driven by their
// velocity), each moved every physics step, and times the frames against the same scene
// without them: the moving part should grow with the movers, not faster. It also times the
// engine's teardown of each scene.
//
// Prints one row per multiple (objects, frame mean / p50 / p99 in µs), the growth from 1 × to
// 100 ×, the moving rows, and one "BENCH_JSON {...}" line for scripts/bench.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RegisterComponents.h"
#include "combat/Enemy.h"
#include "flow/GameManager.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "screens/UIManager.h"
#include "scripting/Commander.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStages = 20;
constexpr int kCopies = 10;     // enemies and zones: the stage's own and nine copies
constexpr float kLane = 12.0f;  // z between copies: wider than a zone (8)
constexpr int kWarmFrames = 90;
constexpr int kTimedFrames = 900;  // 30 s of game time at the headless 1/30 s a frame

struct Stage {
    Engine* engine;
    SceneObject* services;
};

EngineConfig Config() {
    EngineConfig cfg;
    cfg.assetRoot = SLOWFIRE_SOURCE_ASSETS;
    cfg.dataDir = std::filesystem::temp_directory_path() / "slowfire-stress-bench";
    cfg.virtualFrameSeconds = 1.0 / 30.0;
    return cfg;
}

// Loads `level` as the game does and lets it settle.
GameManager* Load(Engine& engine, int level) {
    SceneObject* services = engine.GetScene().CreateObject("Services");
    services->AddComponent<UIManager>();
    GameManager* gm = services->AddComponent<GameManager>();
    engine.RunFrames(1);
    gm->LoadStage(level);
    engine.RunFrames(120);
    return gm;
}

std::vector<SceneObject*> Zones(Scene& scene) {
    std::vector<SceneObject*> out;
    for (Commander* c : scene.FindObjectsOfType<Commander>()) {
        auto* box = c->GetComponent<BoxCollider>();
        if (box && box->IsTrigger()) out.push_back(&c->GetSceneObject());
    }
    return out;
}

std::vector<SceneObject*> Enemies(Scene& scene) {
    std::vector<SceneObject*> out;
    for (Enemy* e : scene.FindObjectsOfType<Enemy>()) out.push_back(&e->GetSceneObject());
    return out;
}

// Colliders that never move: static ones (no body) and those on kinematic bodies.
int NeverMoving(Scene& scene) {
    int n = 0;
    for (Collider* c : scene.FindObjectsOfType<Collider>()) {
        if (c->IsTrigger()) continue;
        RigidBody* rb = c->AttachedRigidbody();
        if (!rb || rb->IsKinematic()) ++n;
    }
    return n;
}

double Percentile(const std::vector<double>& sorted, double p) {
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::max<size_t>(rank, 1) - 1];
}

struct Row {
    int multiple = 0;
    int objects = 0;  // never-moving colliders in the scene
    int enemies = 0, zones = 0;
    double mean = 0, p50 = 0, p99 = 0;  // µs per frame
    int joints = 0, solvedJoints = 0;   // built joints; those of them in the solver
};

// Loads `level` and adds nine copies of its enemies and zones beside it.
void BuildStress(Engine& engine, int level) {
    Load(engine, level);
    Scene& scene = engine.GetScene();
    const std::vector<SceneObject*> enemies = Enemies(scene);
    const std::vector<SceneObject*> zones = Zones(scene);
    for (int copy = 1; copy < kCopies; ++copy) {
        const Vec3 shift(0, 0, kLane * copy);
        for (SceneObject* src : enemies) {
            SceneObject* o = scene.Instantiate(*src, src->GetTransform().Parent(), true);
            o->GetTransform().SetPosition(src->GetTransform().Position() + shift);
        }
        for (SceneObject* src : zones) {
            SceneObject* o = scene.Instantiate(*src, src->GetTransform().Parent(), true);
            o->GetTransform().SetPosition(src->GetTransform().Position() + shift);
        }
    }
}

std::vector<double> TimeFrames(Engine& engine, int frames) {
    std::vector<double> us;
    us.reserve(frames);
    for (int f = 0; f < frames; ++f) {
        const Clock::time_point t0 = Clock::now();
        engine.Frame();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return us;
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

Row Run(int level, int multiple) {
    Engine engine(Config());
    BuildStress(engine, level);
    Scene& scene = engine.GetScene();
    // Never-moving extras, three static boxes to one kinematic body, on both sides of the
    // track, until the scene holds `multiple` times what the stress stage has itself.
    const int extra = NeverMoving(scene) * (multiple - 1);
    for (int i = 0; i < extra; ++i) {
        SceneObject* o = scene.CreateObject("Still");
        o->SetLayer(0);
        const float side = i % 2 ? 1.0f : -1.0f;
        o->GetTransform().SetPosition(Vec3(0.5f * static_cast<float>(i % 800), 0.5f + static_cast<float>(i / 800),
                                           side * (kLane * kCopies + 4.0f)));
        o->AddComponent<BoxCollider>()->SetSize(Vec3(0.4f));
        if (i % 4 == 0) o->AddComponent<RigidBody>()->SetIsKinematic(true);
    }
    engine.RunFrames(kWarmFrames);

    Row row;
    row.multiple = multiple;
    row.objects = NeverMoving(scene);
    row.enemies = static_cast<int>(Enemies(scene).size());
    row.zones = static_cast<int>(Zones(scene).size());
    std::vector<double> us = TimeFrames(engine, kTimedFrames);
    row.mean = Mean(us);
    std::sort(us.begin(), us.end());
    row.p50 = Percentile(us, 50);
    row.p99 = Percentile(us, 99);
    for (CharacterJoint* j : scene.FindObjectsOfType<CharacterJoint>()) row.joints += j->GetState().linked ? 1 : 0;
    if (PhysicsWorld* w = PhysicsWorld::Current()) row.solvedJoints = w->SolvedJointCount();
    return row;
}

// Moves its object every physics step: a kinematic body by its transform, a dynamic one by
// its velocity, back and forth by a few centimetres so that it meets nothing.
struct Mover : Component {
    RigidBody* body = nullptr;
    Vec3 home{0.0f};
    int step = 0;
    void FixedUpdate() override {
        const float phase = 0.15f * static_cast<float>(++step) + home.x;
        if (body->IsKinematic())
            GetTransform().SetPosition(home + Vec3(0.05f * std::sin(phase), 0, 0));
        else
            body->SetVelocity(Vec3(0.5f * std::cos(phase), 0, 0));
    }
};

struct MovingRow {
    int multiple = 0;  // 0: the stress scene without movers
    int kinematic = 0, dynamic = 0;
    double mean = 0, p99 = 0;  // µs per frame
    double teardown = 0;       // µs to destroy the engine with its scene
};

constexpr int kMovingFrames = 300;

MovingRow RunMoving(int level, int multiple, int stageBodies) {
    MovingRow row;
    row.multiple = multiple;
    row.kinematic = (stageBodies + 1) / 2 * multiple;
    row.dynamic = stageBodies / 2 * multiple;
    Clock::time_point t0;
    {
        Engine engine(Config());
        BuildStress(engine, level);
        Scene& scene = engine.GetScene();
        const int movers = row.kinematic + row.dynamic;
        for (int i = 0; i < movers; ++i) {
            SceneObject* o = scene.CreateObject("Mover");
            o->SetLayer(0);
            const Vec3 home(0.5f * static_cast<float>(i % 400), 0.5f + 0.5f * static_cast<float>(i / 400 % 40),
                            -(kLane * kCopies + 8.0f + static_cast<float>(i / 16000) * 2.0f));
            o->GetTransform().SetPosition(home);
            o->AddComponent<BoxCollider>()->SetSize(Vec3(0.3f));
            auto* rb = o->AddComponent<RigidBody>();
            rb->SetIsKinematic(i < row.kinematic);
            rb->SetUseGravity(false);
            rb->SetCanSleep(false);
            auto* m = o->AddComponent<Mover>();
            m->body = rb;
            m->home = home;
        }
        engine.RunFrames(kWarmFrames);
        std::vector<double> us = TimeFrames(engine, kMovingFrames);
        row.mean = Mean(us);
        std::sort(us.begin(), us.end());
        row.p99 = Percentile(us, 99);
        t0 = Clock::now();
    }
    row.teardown = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    // --moving: the moving rows alone (quicker when working on the sync).
    const bool movingOnly = argc > 1 && std::string(argv[1]) == "--moving";
    Log::SetEchoInfo(false);
    RegisterAllComponents();

    // The busiest stage: the most enemies and trigger zones once loaded.
    int busiest = 1, most = -1;
    for (int level = 1; level <= kStages; ++level) {
        Engine engine(Config());
        Load(engine, level);
        const int n = static_cast<int>(Enemies(engine.GetScene()).size() + Zones(engine.GetScene()).size());
        if (n > most) {
            most = n;
            busiest = level;
        }
    }
    if (most <= 0) {
        std::printf("FAIL: no stage with enemies or zones loaded\n");
        return 1;
    }

    std::printf("stress stage: stage %d with %d copies of its enemies and zones, idle headless frames of 1/30 s\n",
                busiest, kCopies);
    std::printf("  %-9s %9s %8s %6s %10s %10s %10s\n", "multiple", "objects", "enemies", "zones", "mean us", "p50 us",
                "p99 us");
    std::vector<Row> rows;
    for (int multiple : {1, 10, 100}) {
        if (movingOnly) {
            rows.push_back(Row{multiple, 1, 0, 0, 1, 1, 1});
            continue;
        }
        rows.push_back(Run(busiest, multiple));
        const Row& r = rows.back();
        std::printf("  %-9d %9d %8d %6d %10.1f %10.1f %10.1f\n", r.multiple, r.objects, r.enemies, r.zones, r.mean,
                    r.p50, r.p99);
    }
    const double growth = rows.back().mean / rows.front().mean;
    const double objectGrowth = static_cast<double>(rows.back().objects) / rows.front().objects;
    std::printf("  frame cost grows %.2f x for %.0f x the never-moving objects\n", growth, objectGrowth);
    // The living enemies' joints link bones that stay kinematic: none of them should be solved.
    std::printf("  joints: %d built, %d in the solver\n", rows[0].joints, rows[0].solvedJoints);
    std::printf("BENCH_JOINTS {\"joints\":%d,\"solved\":%d}\n", rows[0].joints, rows[0].solvedJoints);

    int stageBodies = 0;
    {
        Engine engine(Config());
        Load(engine, busiest);
        stageBodies = static_cast<int>(engine.GetScene().FindObjectsOfType<RigidBody>().size());
    }
    std::printf("moving: kinematic and dynamic bodies each moved every step, %d frames\n", kMovingFrames);
    std::printf("  %-9s %9s %8s %10s %10s %10s %12s\n", "multiple", "kinematic", "dynamic", "mean us", "p99 us",
                "moving us", "teardown us");
    std::vector<MovingRow> moving;
    for (int multiple : {0, 1, 10, 100}) {
        moving.push_back(RunMoving(busiest, multiple, stageBodies));
        const MovingRow& r = moving.back();
        std::printf("  %-9d %9d %8d %10.1f %10.1f %10.1f %12.0f\n", r.multiple, r.kinematic, r.dynamic, r.mean, r.p99,
                    r.mean - moving.front().mean, r.teardown);
    }
    const double moving10 = moving[2].mean - moving[0].mean, moving100 = moving[3].mean - moving[0].mean;
    const double movingGrowth = moving100 / moving10;
    const double teardownGrowth = moving[3].teardown / moving[2].teardown;
    std::printf("  moving part grows %.2f x from 10 x to 100 x the movers; teardown %.2f x\n", movingGrowth,
                teardownGrowth);

    std::printf(
        "BENCH_JSON {\"stage\":%d,\"enemies\":%d,\"zones\":%d,\"p99_us\":%.2f,\"mean_us\":%.2f,"
        "\"curve\":[[%d,%.2f,%.2f],[%d,%.2f,%.2f],[%d,%.2f,%.2f]],\"growth\":%.3f,\"object_growth\":%.1f,"
        "\"moving\":[[%d,%d,%.2f],[%d,%d,%.2f],[%d,%d,%.2f]],\"moving_growth\":%.3f,"
        "\"teardown_us\":[%.0f,%.0f,%.0f],\"teardown_growth\":%.3f}\n",
        busiest, rows[0].enemies, rows[0].zones, rows[0].p99, rows[0].mean, rows[0].objects, rows[0].mean, rows[0].p99,
        rows[1].objects, rows[1].mean, rows[1].p99, rows[2].objects, rows[2].mean, rows[2].p99, growth, objectGrowth,
        moving[1].kinematic, moving[1].dynamic, moving[1].mean - moving[0].mean, moving[2].kinematic, moving[2].dynamic,
        moving10, moving[3].kinematic, moving[3].dynamic, moving100, movingGrowth, moving[1].teardown,
        moving[2].teardown, moving[3].teardown, teardownGrowth);
    return 0;
}
