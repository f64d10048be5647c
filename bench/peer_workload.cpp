// The peer-engine physics workload (bench/WORKLOAD.md) on the engine's public API:
// 200 ground boxes, 40 trigger zones, one teleported character casting two rays a step, 100
// enemies of 11 never-moving kinematic parts, a bullet every 0.1 s living 5 s, an overlap
// sphere every 2 s; 3,000 steps of 0.02 s, one step per frame, headless.
//
// Prints the per-step figures, peak RSS and every count, then one "BENCH_JSON {...}" line.
// Exits 1 when a count differs from the one the geometry gives.
#include <sys/resource.h>

#include <dirent.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RegisterPhysics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

// Every heap allocation of the process, so that the run can tell the steps that allocate.
std::atomic<uint64_t> gAllocations{0};

// 3,000 steps of 0.02 s make 60 s of game time. main compares the counts with numbers worked out
// from these constants, so changing one here means working out the expected ranges there again.
constexpr int kSteps = 3000;
constexpr int kGround = 200;
constexpr int kTriggers = 40;
constexpr int kEnemies = 100;
constexpr float kStep = 0.02f;
const Vec3 kCharStart(2, 1, 0);
constexpr float kCharDx = 0.2f;
constexpr float kRayLength = 3.0f;
// Counted in steps, not seconds: 5 * 0.02 = 0.1 s between bullets and 250 * 0.02 = 5 s of life, so
// at most 250 / 5 = 50 bullets are live at once.
constexpr int kBulletEvery = 5;
constexpr int kBulletLife = 250;
constexpr float kBulletSpeed = 25.0f;
const Vec3 kBulletOffset(1, 1.5f, 0);
constexpr int kOverlapEvery = 100;
constexpr float kOverlapRadius = 10.0f;

// Layers of the workload; "trigger" takes a layer the game leaves unnamed.
constexpr int L_GROUND = Layers::ENVIRONMENT;
constexpr int L_CHAR = Layers::PLAYER;
constexpr int L_ENEMY = Layers::ENEMY;
constexpr int L_BULLET = Layers::BULLET;
constexpr int L_TRIGGER = 13;
constexpr uint32_t Bit(int layer) { return 1u << layer; }
// The character's own layer is left out, so a ray starting at its centre cannot report its own
// capsule. Bullets in flight do not count as ray hits either.
constexpr uint32_t kRayMask = Bit(L_GROUND) | Bit(L_ENEMY);
constexpr uint32_t kOverlapMask = Bit(L_GROUND) | Bit(L_ENEMY) | Bit(L_BULLET);

// The offset is relative to the enemy's root object. Build reads height for capsules only; the
// head is a sphere and carries 0.
struct Part {
    const char* name;
    bool capsule;
    Vec3 offset;
    float radius, height;  // total height
};
// Enemy roots stand at y 1, so the shins reach down to 1 - 0.87 - 0.11 = 0.02, just above the
// ground. Left and right limbs mirror each other in z and share their radius and height, which
// leaves 7 different part sizes.
const Part kParts[11] = {
    {"torso", true, {0, 0.00f, 0.00f}, 0.20f, 0.60f},       {"head", false, {0, 0.45f, 0.00f}, 0.12f, 0.0f},
    {"pelvis", true, {0, -0.40f, 0.00f}, 0.15f, 0.30f},     {"upperarm_l", true, {0, 0.12f, 0.30f}, 0.06f, 0.34f},
    {"upperarm_r", true, {0, 0.12f, -0.30f}, 0.06f, 0.34f}, {"forearm_l", true, {0, -0.20f, 0.30f}, 0.05f, 0.30f},
    {"forearm_r", true, {0, -0.20f, -0.30f}, 0.05f, 0.30f}, {"thigh_l", true, {0, -0.62f, 0.10f}, 0.08f, 0.32f},
    {"thigh_r", true, {0, -0.62f, -0.10f}, 0.08f, 0.32f},   {"shin_l", true, {0, -0.87f, 0.10f}, 0.06f, 0.22f},
    {"shin_r", true, {0, -0.87f, -0.10f}, 0.06f, 0.22f},
};

// The callbacks and StageScript fill this during the run and main reads it after the last frame.
// The id lists keep the order of the zone events, which the totals alone cannot show.
struct Counts {
    int triggerEnter = 0, triggerExit = 0;
    std::vector<int> enterIds, exitIds;
    int bulletsSpawned = 0, bulletsRemoved = 0;
    int bulletEnemyContacts = 0, bulletGroundContacts = 0, bulletsHitEnemy = 0;
    int rayDownHits = 0, rayFwdHits = 0;
    int overlapQueries = 0, overlapGround = 0, overlapEnemy = 0, overlapBullet = 0, overlapMaxResults = 0;
};
Counts gCounts;
// Build sets this before the first frame. The trigger zones compare against it by address, and
// RunStep and main use it without a null test.
SceneObject* gCharacter = nullptr;

struct TriggerZone : Component {
    int index = 0;
    void OnTriggerEnter(Collider& other) override {
        if (&other.GetSceneObject() != gCharacter) return;
        ++gCounts.triggerEnter;
        gCounts.enterIds.push_back(index);
    }
    void OnTriggerExit(Collider& other) override {
        if (&other.GetSceneObject() != gCharacter) return;
        ++gCounts.triggerExit;
        gCounts.exitIds.push_back(index);
    }
};

struct BulletProbe : Component {
    bool hit = false;
    void OnCollisionEnter(const Collision& c) override {
        const int layer = c.collider->GetSceneObject().Layer();
        if (layer == L_ENEMY) {
            ++gCounts.bulletEnemyContacts;
            // The flag belongs to one bullet, so a bullet that touches several parts counts once
            // here while each contact event goes into bulletEnemyContacts: three events from one
            // bullet add 1 and 3.
            if (!hit) ++gCounts.bulletsHitEnemy;
            hit = true;
        } else if (layer == L_GROUND) {
            ++gCounts.bulletGroundContacts;
        }
    }
};

// The per-step script; the engine calls FixedUpdate right before each physics step.
struct StageScript : Component {
    int step = 0;
    std::vector<Clock::time_point> starts;
    std::vector<uint64_t> allocationsAtStart;  // gAllocations as each step began
    double scriptSeconds = 0;
    struct Live {
        SceneObject* object;
        int spawnStep;
    };
    // Oldest first, because Spawn appends with rising step numbers, so RunStep needs to test only
    // the front. The pointers are raw: an entry has to leave the deque when its object is
    // destroyed.
    std::deque<Live> bullets;

    void FixedUpdate() override {
        const Clock::time_point now = Clock::now();
        // Both samples are taken before the step's work, so the time and allocations of RunStep
        // and of the physics step after it are charged to this step. main has reserved both lists,
        // so the pushes themselves allocate nothing.
        starts.push_back(now);
        allocationsAtStart.push_back(gAllocations.load(std::memory_order_relaxed));
        // A call past the 3,000th still leaves its time stamp, so main sees too many entries and
        // fails the run, but it does no work that would change the counts.
        if (step >= kSteps) return;
        RunStep(step++);
        scriptSeconds += std::chrono::duration<double>(Clock::now() - now).count();
    }

    void RunStep(int k) {
        // 1. Teleport the character; its velocity stays as it is.
        Transform& t = gCharacter->GetTransform();
        // Only x is shifted; y and z come from the simulation, so the character still falls and
        // rests on the ground. After the teleport of step k, x is 2 + 0.2 * (k + 1), up to
        // rounding: 2.2 at k = 0.
        const Vec3 p = t.Position() + Vec3(kCharDx, 0, 0);
        t.SetPosition(p);
        // 2. Two rays from the centre, down and forward.
        RaycastHit hit;
        if (Physics::Raycast(p, Vec3(0, -1, 0), hit, kRayLength, kRayMask, false)) ++gCounts.rayDownHits;
        if (Physics::Raycast(p, Vec3(1, 0, 0), hit, kRayLength, kRayMask, false)) ++gCounts.rayFwdHits;
        // 3. Bullets live exactly 250 steps; they leave the simulation at once.
        while (!bullets.empty() && bullets.front().spawnStep + kBulletLife <= k) {
            // A bullet spawned at step 0 goes at step 250, before that step spawns its own, so the
            // live count dips from 50 to 49 and returns to 50.
            SceneObject* o = bullets.front().object;
            bullets.pop_front();
            o->SetActive(false);
            GetSceneObject().GetScene()->Destroy(o);
            ++gCounts.bulletsRemoved;
        }
        // 4. A bullet every 0.1 s, aimed at the torso of the enemy ahead.
        if (k % kBulletEvery == 0) Spawn(k, p + kBulletOffset);
        // 5. An overlap sphere every 2 s.
        if (k % kOverlapEvery == 0) {
            // Each enemy part has its own collider, so one enemy within reach adds 11 to
            // overlapEnemy, not 1.
            const std::vector<Collider*> found = Physics::OverlapSphere(p, kOverlapRadius, kOverlapMask, false);
            ++gCounts.overlapQueries;
            gCounts.overlapMaxResults = std::max(gCounts.overlapMaxResults, static_cast<int>(found.size()));
            for (Collider* c : found) {
                const int layer = c->GetSceneObject().Layer();
                if (layer == L_GROUND) ++gCounts.overlapGround;
                if (layer == L_ENEMY) ++gCounts.overlapEnemy;
                if (layer == L_BULLET) ++gCounts.overlapBullet;
            }
        }
    }

    void Spawn(int k, const Vec3& from) {
        // Picks the first enemy strictly ahead, enemies standing at x = 20 + 20 * e. From x 3.2
        // the floor gives -1 and e is 0, the enemy at 20; from x 25 it gives 0 and e is 1, the
        // enemy at 40. Past the last enemy the bullet flies straight along x.
        const int e = std::max(0, static_cast<int>(std::floor((from.x - 20.0f) / 20.0f)) + 1);
        Vec3 dir(1, 0, 0);
        if (e < kEnemies) dir = glm::normalize(Vec3(20.0f + 20.0f * e, 1, 0) - from);
        SceneObject* b = GetSceneObject().GetScene()->CreateObject("Bullet");
        b->SetLayer(L_BULLET);
        b->GetTransform().SetPosition(from);
        b->AddComponent<SphereCollider>()->SetRadius(0.1f);
        b->AddComponent<BulletProbe>();
        auto* rb = b->AddComponent<RigidBody>();
        rb->SetMass(1.0f);
        // Without gravity and drag the bullet keeps its aim and its speed until it touches
        // something, covering 25 * 0.02 = 0.5 per step.
        rb->SetUseGravity(false);
        rb->SetDrag(0.0f);
        rb->SetAngularDrag(0.0f);
        rb->SetCanSleep(false);
        rb->SetVelocity(dir * kBulletSpeed);
        bullets.push_back({b, k});
        ++gCounts.bulletsSpawned;
    }
};

// With a parent the position is local to it, otherwise it is a world position. Build relies on
// this to pass the part offsets unchanged.
SceneObject* Make(Scene& scene, const char* name, int layer, const Vec3& position, Transform* parent = nullptr) {
    SceneObject* o = scene.CreateObject(name, parent);
    o->SetLayer(layer);
    if (parent)
        o->GetTransform().SetLocalPosition(position);
    else
        o->GetTransform().SetPosition(position);
    return o;
}

StageScript* Build(Scene& scene, PhysicsWorld& world) {
    // Exactly the pairs of the workload interact.
    for (int l = 0; l < 32; ++l) world.SetLayerCollisionMask(l, 0);
    // The masks have to be cleared before these pairs are switched on, or the clearing would undo
    // them. Character and enemy are not paired, so the character passes through the enemies in its
    // way without being pushed aside.
    world.SetLayersCollide(L_CHAR, L_GROUND, true);
    world.SetLayersCollide(L_BULLET, L_GROUND, true);
    world.SetLayersCollide(L_BULLET, L_ENEMY, true);
    world.SetLayersCollide(L_TRIGGER, L_CHAR, true);

    for (int i = 0; i < kGround; ++i) {
        // The boxes are 10 long and meet edge to edge, covering x 0 to 2000 with their top at y 0,
        // so the character has ground below it for the whole run.
        SceneObject* g = Make(scene, "Ground", L_GROUND, Vec3(5.0f + 10.0f * i, -0.5f, 0));
        g->AddComponent<BoxCollider>()->SetSize(Vec3(10, 1, 4));
    }
    // The workload's own records, sized up front so that they add no allocation to a step.
    gCounts.enterIds.reserve(kTriggers);
    gCounts.exitIds.reserve(kTriggers);
    for (int i = 0; i < kTriggers; ++i) {
        // Zone 0 spans x 23.5 to 26.5. With its radius of 0.4 the character overlaps it from about
        // 23.1 to 26.9, some 19 steps of 0.2, so a teleport cannot jump over a zone.
        SceneObject* z = Make(scene, "Trigger", L_TRIGGER, Vec3(25.0f + 50.0f * i, 2, 0));
        auto* box = z->AddComponent<BoxCollider>();
        box->SetSize(Vec3(3, 4, 4));
        box->SetIsTrigger(true);
        z->AddComponent<TriggerZone>()->index = i;
    }
    for (int e = 0; e < kEnemies; ++e) {
        // The root carries neither collider nor body; those sit on the 11 child objects, which are
        // what rays, bullets and overlap queries meet.
        SceneObject* enemy = Make(scene, "Enemy", L_ENEMY, Vec3(20.0f + 20.0f * e, 1, 0));
        for (const Part& part : kParts) {
            SceneObject* o = Make(scene, part.name, L_ENEMY, part.offset, &enemy->GetTransform());
            if (part.capsule) {
                auto* c = o->AddComponent<CapsuleCollider>();
                c->SetRadius(part.radius);
                c->SetHeight(part.height);
                c->SetDirection(1);
            } else {
                o->AddComponent<SphereCollider>()->SetRadius(part.radius);
            }
            auto* rb = o->AddComponent<RigidBody>();
            rb->SetIsKinematic(true);
            rb->SetUseGravity(false);
        }
    }
    gCharacter = Make(scene, "Character", L_CHAR, kCharStart);
    auto* capsule = gCharacter->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.4f);
    capsule->SetHeight(1.8f);
    capsule->SetDirection(1);
    // Gravity is not switched off here, unlike for the bullets and enemy parts. Frozen rotation
    // keeps the capsule upright, so its centre rests at half its height.
    auto* rb = gCharacter->AddComponent<RigidBody>();
    rb->SetMass(1.0f);
    rb->SetDrag(0.0f);
    rb->SetAngularDrag(0.0f);
    rb->SetConstraints(RigidbodyConstraints::FREEZE_ROTATION);
    rb->SetCanSleep(false);

    return Make(scene, "Script", Layers::DEFAULT, Vec3(0))->AddComponent<StageScript>();
}

// Every thread's on-CPU time, ns.
uint64_t CpuNs() {
    // Sums the first field of each thread's schedstat, the time spent on a CPU. Only threads alive
    // at the call are listed, so the difference of two calls is meaningful while the same threads
    // exist at both. Returns 0 when the directory cannot be opened.
    uint64_t total = 0;
    DIR* d = opendir("/proc/self/task");
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/schedstat");
        uint64_t ns = 0;
        // A thread that ended after being listed has no file left to read and adds nothing.
        if (f >> ns) total += ns;
    }
    closedir(d);
    return total;
}

// The colon is part of the prefix, so a longer key that merely starts the same does not match.
// atol skips the blanks before the number and stops at the unit. Returns -1 when the key is
// absent.
long StatusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0) return std::atol(line.c_str() + k.size());
    return -1;
}

// Nearest-rank percentile of an ascending, non-empty list: for 3,000 values and p 50 the rank is
// 1500, which is index 1499. The lower bound of 1 makes p 0 return the smallest value.
double Percentile(const std::vector<double>& sorted, double p) {
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::max<size_t>(rank, 1) - 1];
}

// Both bounds are inclusive; equal bounds demand an exact count.
struct Check {
    const char* name;
    long value, low, high;
};

}  // namespace

int main() {
    Log::SetEchoInfo(false);
    RegisterPhysicsComponents();
    EngineConfig cfg;
    cfg.assetRoot = SLOWFIRE_SOURCE_ASSETS;
    cfg.dataDir = std::filesystem::temp_directory_path() / "slowfire-peer-bench";
    cfg.virtualClock = true;
    // The frame length and the fixed step come from the same constant, which is what gives one
    // physics step per frame. The size check after the loop confirms it.
    cfg.virtualFrameSeconds = kStep;
    Engine engine(cfg);
    engine.fixedDeltaTime = kStep;
    PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
    world.SetGravity(Vec3(0, -9.81f, 0));

    const Clock::time_point buildStart = Clock::now();
    StageScript* script = Build(engine.GetScene(), world);
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - buildStart).count();

    // One entry more than the steps, for the closing sample that main appends after the run.
    script->starts.reserve(kSteps + 1);
    script->allocationsAtStart.reserve(kSteps + 1);

    const uint64_t cpu0 = CpuNs();
    const PhysicsWorld::SyncCounters sync0 = world.Counters();
    for (int k = 0; k < kSteps; ++k) engine.Frame();
    const Clock::time_point end = Clock::now();
    // Read before CpuNs and StatusKb, which allocate strings and streams of their own that would
    // otherwise be charged to the last step.
    const uint64_t allocationsAtEnd = gAllocations.load(std::memory_order_relaxed);
    const uint64_t cpu1 = CpuNs();
    const PhysicsWorld::SyncCounters sync1 = world.Counters();
    const size_t shapes = world.ShapeCount();
    const long hwmKb = StatusKb("VmHWM");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::vector<Clock::time_point>& s = script->starts;
    if (s.size() != static_cast<size_t>(kSteps)) {
        std::printf("FAIL: %zu physics steps ran in %d frames, expected one per frame\n", s.size(), kSteps);
        return 1;
    }
    // With the end time there are 3,001 stamps for 3,000 intervals, so the last step gets a
    // duration too.
    s.push_back(end);
    // A step that spawns or removes a bullet or runs the overlap query (which returns a new
    // list) allocates for that; the others, contact and trigger events included, should not.
    std::vector<uint64_t>& a = script->allocationsAtStart;
    a.push_back(allocationsAtEnd);
    int allocationFreeSteps = 0;
    // Once 50 bullets are live (step 250) every container has its working size: a step that
    // spawns, removes and queries nothing (k not a multiple of 5) should not allocate at all.
    int steadyAllocatingSteps = 0;
    // Entry i closes step i - 1: a[251] against a[250] tells whether step 250 allocated.
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == a[i - 1])
            ++allocationFreeSteps;
        else if (i - 1 >= 250 && (i - 1) % 5 != 0)
            ++steadyAllocatingSteps;
    }
    const double allocationsPerStep = static_cast<double>(a.back() - a.front()) / kSteps;
    std::vector<double> us;
    us.reserve(kSteps);
    for (size_t i = 1; i < s.size(); ++i)
        us.push_back(std::chrono::duration<double, std::micro>(s[i] - s[i - 1]).count());
    // Runs from the first step's start, so building the scene and the part of the first frame
    // before that step are left out.
    const double wallMs = std::chrono::duration<double, std::milli>(end - s.front()).count();
    double sum = 0;
    for (double v : us) sum += v;
    const double mean = sum / static_cast<double>(us.size());
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    const Vec3 endPos = gCharacter->GetTransform().Position();
    const Counts& c = gCounts;
    const int live = static_cast<int>(script->bullets.size());

    std::printf("peer workload: %d steps of %.2f s\n", kSteps, kStep);
    std::printf("  build_ms              %.2f\n", buildMs);
    std::printf(
        "  collision shapes      %zu at the end (one for all ground boxes, one for all triggers, one per enemy part "
        "size, ...)\n",
        shapes);
    std::printf("  step mean / p50 / p99 / max  %.1f / %.1f / %.1f / %.1f us\n", mean, Percentile(sorted, 50),
                Percentile(sorted, 99), sorted.back());
    std::printf("  script_mean_us        %.1f\n", script->scriptSeconds * 1e6 / kSteps);
    std::printf("  wall_ms (3000 steps)  %.1f\n", wallMs);
    std::printf("  cpu_ms (all threads)  %.1f\n", static_cast<double>(cpu1 - cpu0) / 1e6);
    std::printf("  game_s_per_wall_s     %.1f\n", kSteps * kStep / (wallMs / 1000.0));
    // Linux gives ru_maxrss in kB, hence the division by 1024.
    std::printf("  peak RSS              %.1f MB (VmHWM %ld kB)\n", usage.ru_maxrss / 1024.0, hwmKb);
    std::printf(
        "  allocations           %.2f per step, %d of %d steps without any; %d from step 250 on that\n"
        "                        allocate without spawning, removing or querying\n",
        allocationsPerStep, allocationFreeSteps, kSteps, steadyAllocatingSteps);
    std::printf("  syncs %llu, body poses %llu, collider poses %llu, rebuilds %llu\n",
                static_cast<unsigned long long>(sync1.syncs - sync0.syncs),
                static_cast<unsigned long long>(sync1.bodyPoses - sync0.bodyPoses),
                static_cast<unsigned long long>(sync1.colliderPoses - sync0.colliderPoses),
                static_cast<unsigned long long>(sync1.rebuilds - sync0.rebuilds));
    std::printf("  character at end      (%.3f, %.3f, %.3f)\n", endPos.x, endPos.y, endPos.z);

    // Zones stand at x 25 + 50 * i. The character stops at 602, past zone 11 at 575 and short of
    // zone 12 at 625, so 12 are crossed in rising order. The sizes are tested first because the
    // loop indexes both lists up to 11.
    bool idsInOrder = c.enterIds.size() == 12 && c.exitIds.size() == 12;
    for (int i = 0; idsInOrder && i < 12; ++i) idsInOrder = c.enterIds[i] == i && c.exitIds[i] == i;
    // Steps 0 to 2995 spawn 600 bullets, and those up to step 2745 expire, which is 550. The
    // forward ray sees each of 30 enemies for about 3.0 / 0.2 = 15 steps, so about 450 hits. The
    // first overlap query, at x 2.2, reaches 2 ground boxes and no enemy; the other 29 reach 3
    // boxes and one enemy each, giving 2 + 29 * 3 = 89 and 29 * 11 = 319.
    const Check checks[] = {
        {"trigger_enter", c.triggerEnter, 12, 12},
        {"trigger_exit", c.triggerExit, 12, 12},
        {"trigger_ids_in_order", idsInOrder ? 1 : 0, 1, 1},
        {"bullets_spawned", c.bulletsSpawned, 600, 600},
        {"bullets_removed", c.bulletsRemoved, 550, 550},
        {"bullets_live_at_end", live, 50, 50},
        {"bullets_hit_enemy", c.bulletsHitEnemy, 590, 600},
        {"ray_down_hits", c.rayDownHits, 3000, 3000},
        {"ray_fwd_hits", c.rayFwdHits, 435, 465},
        {"overlap_queries", c.overlapQueries, 30, 30},
        {"overlap_ground", c.overlapGround, 89, 89},
        {"overlap_enemy", c.overlapEnemy, 319, 319},
        {"end_x_mm", std::lround(endPos.x * 1000), 601800, 602200},
        {"end_y_mm", std::lround(endPos.y * 1000), 850, 950},
        {"end_z_mm", std::lround(endPos.z * 1000), -50, 50},
    };
    bool ok = true;
    for (const Check& k : checks) {
        // A mismatch does not end the loop, so one run shows all the counts that differ.
        const bool pass = k.value >= k.low && k.value <= k.high;
        ok = ok && pass;
        if (k.low == k.high)
            std::printf("  %-22s %7ld  expected %ld%s\n", k.name, k.value, k.low, pass ? "" : "  <-- MISMATCH");
        else
            std::printf("  %-22s %7ld  expected %ld..%ld%s\n", k.name, k.value, k.low, k.high,
                        pass ? "" : "  <-- MISMATCH");
    }
    std::printf(
        "  reported only: overlap_bullet %d, overlap_max_results %d, bullet_enemy_contacts %d, "
        "bullet_ground_contacts %d\n",
        c.overlapBullet, c.overlapMaxResults, c.bulletEnemyContacts, c.bulletGroundContacts);
    std::printf(
        "BENCH_JSON {\"mean_us\":%.2f,\"p50_us\":%.2f,\"p99_us\":%.2f,\"max_us\":%.2f,\"script_mean_us\":%.2f,"
        "\"wall_ms\":%.2f,\"cpu_ms\":%.2f,\"build_ms\":%.2f,\"peak_rss_kb\":%ld,\"allocs_per_step\":%.2f,\"alloc_free_"
        "steps\":%d,\"steady_alloc_steps\":%d,\"trigger_enter\":%d,"
        "\"trigger_exit\":%d,\"bullets_spawned\":%d,\"bullets_removed\":%d,\"bullets_live\":%d,"
        "\"bullets_hit_enemy\":%d,\"bullet_enemy_contacts\":%d,\"bullet_ground_contacts\":%d,\"ray_down_hits\":%d,"
        "\"ray_fwd_hits\":%d,\"overlap_queries\":%d,\"overlap_ground\":%d,\"overlap_enemy\":%d,\"overlap_bullet\":%d,"
        "\"end\":[%.3f,%.3f,%.3f],\"ok\":%s}\n",
        mean, Percentile(sorted, 50), Percentile(sorted, 99), sorted.back(), script->scriptSeconds * 1e6 / kSteps,
        wallMs, static_cast<double>(cpu1 - cpu0) / 1e6, buildMs, usage.ru_maxrss, allocationsPerStep,
        allocationFreeSteps, steadyAllocatingSteps, c.triggerEnter, c.triggerExit, c.bulletsSpawned, c.bulletsRemoved,
        live, c.bulletsHitEnemy, c.bulletEnemyContacts, c.bulletGroundContacts, c.rayDownHits, c.rayFwdHits,
        c.overlapQueries, c.overlapGround, c.overlapEnemy, c.overlapBullet, endPos.x, endPos.y, endPos.z,
        ok ? "true" : "false");
    if (!ok) std::printf("FAIL: counts differ from the workload's expected counts\n");
    return ok ? 0 : 1;
}

// Counting allocator: the default behaviour, plus the count.
void* operator new(std::size_t size) {
    // Relaxed order is enough, since only the number matters and no other data is published
    // through it.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for size 0, but operator new must not, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
// Memory from the operators above comes from malloc, so the delete forms have to release it with
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
