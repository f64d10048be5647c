// A stress stage: the busiest shipped stage (most enemies and trigger zones) loaded as the game
// loads it, then nine more copies of its enemies and zones side by side, so that the scene holds
// ten times its enemies and zones. Each run then adds never-moving objects (static colliders and
// kinematic bodies that stay put) until the scene has 1 ×, 10 × and 100 × what it had, and
// times idle headless frames: the per-frame cost should grow far less than the object count.
//
// Prints one row per multiple (objects, frame mean / p50 / p99 in µs), the growth from 1 × to
// 100 ×, and one "BENCH_JSON {...}" line for scripts/bench.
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

Row Run(int level, int multiple) {
    Engine engine(Config());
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
    std::vector<double> us;
    us.reserve(kTimedFrames);
    for (int f = 0; f < kTimedFrames; ++f) {
        const Clock::time_point t0 = Clock::now();
        engine.Frame();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    double sum = 0;
    for (double v : us) sum += v;
    row.mean = sum / static_cast<double>(us.size());
    std::sort(us.begin(), us.end());
    row.p50 = Percentile(us, 50);
    row.p99 = Percentile(us, 99);
    for (CharacterJoint* j : scene.FindObjectsOfType<CharacterJoint>()) row.joints += j->GetState().linked ? 1 : 0;
    if (PhysicsWorld* w = PhysicsWorld::Current()) row.solvedJoints = w->SolvedJointCount();
    return row;
}

}  // namespace

int main() {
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
    std::printf(
        "BENCH_JSON {\"stage\":%d,\"enemies\":%d,\"zones\":%d,\"p99_us\":%.2f,\"mean_us\":%.2f,"
        "\"curve\":[[%d,%.2f,%.2f],[%d,%.2f,%.2f],[%d,%.2f,%.2f]],\"growth\":%.3f,\"object_growth\":%.1f}\n",
        busiest, rows[0].enemies, rows[0].zones, rows[0].p99, rows[0].mean, rows[0].objects, rows[0].mean, rows[0].p99,
        rows[1].objects, rows[1].mean, rows[1].p99, rows[2].objects, rows[2].mean, rows[2].p99, growth, objectGrowth);
    return 0;
}
