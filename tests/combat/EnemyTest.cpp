/*
 * Puts enemies and bosses into a simulated world, sends projectiles at them or has them fire at a
 * placed character, and checks the outcome after stepping physics or frames. A hit flows from the
 * projectile into the enemy's health, and from there into the boss bar, the kill and cash
 * counters, the ragdoll and the kill effects. Shots the other way start at the enemy's fire point
 * and depend on the character's neck, slide and running state. Tests that run several cases in one
 * world either space the enemies apart or destroy them between cases, since stray projectiles and
 * figures would disturb the next count. An enemy is spawned first and given at least a frame or a
 * physics step before its state is judged.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BulletFixture.h"
#include "combat/ChangeEnemySkin.h"
#include "combat/LookAt.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;
using combat_test::BulletFixture;

namespace {

const Vec3 kEnemyAt(0, 0, 0);
// Head shots fly at capsule height, body shots at box height.
const float kHeadY = 1.8f, kBodyY = 0.9f;

class EnemyTest : public BulletFixture {
protected:
    // The run is set to playing after the base set-up, because a kill raises the kill and cash
    // counters only during play. A test that wants the opposite has to switch it off again itself.
    void SetUp() override {
        BulletFixture::SetUp();
        world.run->isPlaying = true;
    }
    // Sends a player projectile along the x axis at height y and steps physics long enough for it
    // to cross the origin. It only suits an enemy standing near x = 0; tests with enemies
    // elsewhere call Fire themselves.
    void Shot(float y, int damage = 1, float fromX = -3) {
        Fire(Vec3(fromX, y, 0), Vec3(3, y, 0), true, damage);
        world.PhysicsSteps(20);
    }
    std::vector<Bullet*> EnemyShots() {
        std::vector<Bullet*> out;
        // Projectiles already marked for destruction are skipped, since the scene search can still
        // find them before their removal is carried out.
        for (Bullet* b : world.GetScene().FindObjectsOfType<Bullet>())
            if (!b->fromPlayer && !b->GetSceneObject().IsDestroyRequested()) out.push_back(b);
        return out;
    }
    // The character at the origin, facing +x, with a neck 1.5 above its feet.
    SceneObject* PlaceCharacter() {
        world.player->GetTransform().SetPosition(Vec3(0.0f));
        SceneObject* neck = world.Create("Neck");
        // The parent is set before the local position, so that the 1.5 is measured from the
        // character and the neck moves along when a test shifts the character later.
        neck->GetTransform().SetParent(&world.player->GetTransform(), false);
        neck->GetTransform().SetLocalPosition(Vec3(0, 1.5f, 0));
        world.player->neck = Ref<SceneObject>(neck);
        return neck;
    }
};

// A head hit with damage 1 takes 2, so health goes 3, 1, -1. It is not held at zero, which lets
// the last checks tell that further hits change nothing.
TEST_F(EnemyTest, TwoHeadHitsKillABaseHpThreeEnemyOnce) {
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", kEnemyAt);
    ASSERT_NE(e, nullptr);
    world.Frames(1);
    ASSERT_FLOAT_EQ(e->BaseHP(), 3);
    ASSERT_FLOAT_EQ(e->HP(), 3);
    const int gem = e->gem;
    // With a gem value of zero the cash checks below would pass even if nothing were paid.
    ASSERT_GT(gem, 0);

    Shot(kHeadY);
    EXPECT_FLOAT_EQ(e->HP(), 1);
    EXPECT_FALSE(e->IsDead());
    EXPECT_TRUE(e->wasBeingShot);
    EXPECT_EQ(world.ui->tempKill, 0);
    EXPECT_EQ(world.ui->hitEffect, 5);  // head-shot notice

    Shot(kHeadY);
    EXPECT_FLOAT_EQ(e->HP(), -1);
    EXPECT_TRUE(e->IsDead());
    EXPECT_EQ(world.ui->tempKill, 1);
    EXPECT_EQ(world.ui->tempCash, gem);
    ASSERT_TRUE(e->animator);
    // The animator has to be off for a dead enemy, or it would go on posing the bones that the
    // ragdoll should move.
    EXPECT_FALSE(e->animator->Enabled());

    // A dead enemy takes no more hits and pays nothing more.
    Shot(kHeadY);
    Shot(kBodyY);
    EXPECT_FLOAT_EQ(e->HP(), -1);
    EXPECT_EQ(world.ui->tempKill, 1);
    EXPECT_EQ(world.ui->tempCash, gem);
}

// From 3 health, a body hit takes the set damage and a head hit takes double. The second and third
// cases both end at 1, so only the onHead flag tells a head hit from a stronger body hit.
TEST_F(EnemyTest, DamageByWhereTheShotLands) {
    struct Case {
        const char* what;
        float y;
        int damage;
        float hpAfter;
        bool onHead;
    } cases[] = {
        {"body", kBodyY, 1, 2, false},
        {"head", kHeadY, 1, 1, true},
        {"body, set damage 2", kBodyY, 2, 1, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 20;  // a fresh enemy each time, far from the last
        Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(x, 0, 0));
        world.Frames(1);
        Bullet* b = Fire(Vec3(x - 3, c.y, 0), Vec3(x + 3, c.y, 0), true, c.damage);
        world.PhysicsSteps(20);
        EXPECT_FLOAT_EQ(e->HP(), c.hpAfter);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->onHead, c.onHead);
        // A player projectile flies on through the enemy.
        EXPECT_GT(b->GetTransform().Position().x, x + 1);
    }
}

// One shot is enough here: a head hit with damage 2 takes 4, leaving 3 - 4 = -1. The enemy dies as
// usual, and only the counters stay untouched.
TEST_F(EnemyTest, AKillOutsidePlayCountsNothing) {
    world.run->isPlaying = false;
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", kEnemyAt);
    world.Frames(1);
    Shot(kHeadY, 2);
    EXPECT_TRUE(e->IsDead());
    EXPECT_EQ(world.ui->tempKill, 0);
    EXPECT_EQ(world.ui->tempCash, 0);
}

TEST_F(EnemyTest, BossBarFollowsHealth) {
    struct Case {
        float y;
        // The heights are those of an ordinary enemy times 1.4. With damage 2 against 10 health,
        // the body hit leaves 8, a fill of 0.8, and the head hit takes 4 and leaves 6, a fill of
        // 0.6.
        float fill;
    } cases[] = {{kBodyY * 1.4f, 0.8f}, {kHeadY * 1.4f, 0.6f}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        x += 30;
        Enemy* boss = SpawnEnemy("Prefabs/Enemies/Boss", Vec3(x, 0, 0));
        world.Frames(1);
        ASSERT_TRUE(boss->isBoss);
        ASSERT_FLOAT_EQ(boss->BaseHP(), 10);
        ASSERT_TRUE(boss->healthBar);
        EXPECT_FLOAT_EQ(boss->healthFill, 1);
        Fire(Vec3(x - 3, c.y, 0), Vec3(x + 3, c.y, 0), true, 2);
        world.PhysicsSteps(20);
        EXPECT_FLOAT_EQ(boss->healthFill, c.fill);
        // The bar shows the fill through its x scale, so the stored value and the drawn one are
        // checked separately.
        EXPECT_FLOAT_EQ(boss->healthBar->LocalScale().x, c.fill);
        world.Frames(2);
        EXPECT_TRUE(boss->animator->IsInState("HIT"));
    }
}

TEST_F(EnemyTest, AfterABossHitProjectilesInFlightPassThrough) {
    Enemy* boss = SpawnEnemy("Prefabs/Enemies/Boss", kEnemyAt);
    world.Frames(1);
    // Both flags are set by hand to open an aim window in a boss fight; without that, the later
    // check that the window closed would prove nothing.
    world.player->isBoss = true;
    world.player->canShoot = true;
    const float y = kBodyY * 1.4f;
    Bullet* first = Fire(Vec3(-3, y, 0), Vec3(3, y, 0));
    // Starting 3 units behind the first, this one is still in flight when the first lands. That
    // contact unregisters both, so health drops from 10 to 9 and not to 8.
    Bullet* second = Fire(Vec3(-6, y, 0), Vec3(3, y, 0));
    world.PhysicsSteps(30);
    EXPECT_FLOAT_EQ(boss->HP(), 9);
    EXPECT_FALSE(first->isRegistered);
    EXPECT_FALSE(second->isRegistered);
    // Being beyond the boss shows that the second projectile really went through it, rather than
    // falling short and missing for that reason.
    EXPECT_GT(second->GetTransform().Position().x, 1);
    // Every boss-fight contact closes the aim window.
    EXPECT_FALSE(world.player->canShoot);
    EXPECT_EQ(world.player->MetaTarget(), nullptr);
    // A projectile fired after the hit is registered again and counts.
    Shot(y);
    EXPECT_FLOAT_EQ(boss->HP(), 8);
}

// Each case asks for two shots. An ordinary enemy answers only the first, a boss answers both, and
// a dead one of either kind answers none and leaves its shootNoMiss flag unset.
TEST_F(EnemyTest, OrdinaryEnemiesFireOnceBossesEveryTime) {
    struct Case {
        const char* path;
        bool dead;
        size_t shots;
    } cases[] = {
        {"Prefabs/Enemies/Enemy", false, 1},
        {"Prefabs/Enemies/Boss", false, 2},
        {"Prefabs/Enemies/Enemy", true, 0},
        {"Prefabs/Enemies/Boss", true, 0},
    };
    PlaceCharacter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.dead ? " dead" : ""));
        Enemy* e = SpawnEnemy(c.path, Vec3(15, 0, 0));
        // A turn of -90 degrees about y points the figure along -x, from x = 15 towards the
        // character at the origin.
        e->GetTransform().SetEulerAngles(Vec3(0, -90, 0));
        world.Frames(1);
        if (c.dead) e->SetHP(0);
        e->ShootNoMiss();
        e->ShootNoMiss();
        EXPECT_EQ(EnemyShots().size(), c.shots);
        EXPECT_EQ(e->shootNoMiss, c.shots > 0);
        // Projectiles and enemy are removed, and a frame is run to carry that out, so the next
        // case counts only its own shots.
        for (Bullet* b : EnemyShots()) Destroy(&b->GetSceneObject());
        Destroy(&e->GetSceneObject());
        world.Frames(1);
    }
}

// A standing character is aimed at by its neck. A sliding one is aimed at on the ground 4 units to
// the side along x, towards +x normally and towards -x when flipped.
TEST_F(EnemyTest, TheShotAimsAtTheNeckOrBesideASlidingCharacter) {
    SceneObject* neck = PlaceCharacter();
    // The slide is read from an animator parameter, so the character needs an animator with its
    // real controller for SetBool to have an effect.
    auto* anim = world.player->GetSceneObject().AddComponent<Animator>();
    anim->controller = world.GetEngine().GetResources().Load<AnimatorController>("Animators/Player");
    ASSERT_TRUE(anim->controller);
    world.player->animator = Ref<Animator>(anim);
    // The character stands at depth 0.5 while the enemy stands at 3. This makes it visible that
    // the shot starts at the neck's depth and not at the fire point's, which keeps the flight free
    // of any sideways drift.
    world.player->GetTransform().SetPosition(Vec3(0, 0, 0.5f));
    struct Case {
        bool slide, flip;
        Vec3 target;
    } cases[] = {
        {false, false, Vec3(0, 1.5f, 0.5f)},
        {true, false, Vec3(4, 0, 0.5f)},
        {true, true, Vec3(-4, 0, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slide) + std::to_string(c.flip));
        Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(15, 0, 3));
        e->GetTransform().SetEulerAngles(Vec3(0, -90, 0));
        world.Frames(1);
        anim->SetBool("IsSlide_Front", c.slide);
        world.player->isFlip = c.flip;
        e->ShootNoMiss();
        auto shots = EnemyShots();
        ASSERT_EQ(shots.size(), 1u);
        Transform& t = shots[0]->GetTransform();
        const Vec3 fp = e->firepoint->Position();
        // Starts at the fire point's x and y, at the neck's depth.
        EXPECT_NEAR(t.Position().x, fp.x, 1e-4);
        EXPECT_NEAR(t.Position().y, fp.y, 1e-4);
        EXPECT_NEAR(t.Position().z, neck->GetTransform().Position().z, 1e-4);
        const Vec3 want = glm::normalize(c.target - t.Position());
        EXPECT_NEAR(glm::dot(t.Forward(), want), 1, 1e-4);
        world.PhysicsSteps(1);
        const Vec3 v = shots[0]->rb->Velocity();
        // One physics step is needed before the speed can be read; it comes to half of the
        // velocity field.
        EXPECT_NEAR(glm::length(v), shots[0]->velocity / 2, 1e-3);
        EXPECT_NEAR(glm::dot(glm::normalize(v), want), 1, 1e-3);
        // The enemy keeps looking at the neck even in the sliding cases, where the shot itself
        // goes elsewhere.
        EXPECT_EQ(e->lookAt->lookTarget.Get(), &neck->GetTransform());
        Destroy(&shots[0]->GetSceneObject());
        Destroy(&e->GetSceneObject());
        world.Frames(1);
    }
}

// A character running towards an enemy above and ahead of it would run in under a shot aimed
// at its neck; the shot leads it, so the two meet. A character that does not run is shot at
// its neck.
TEST_F(EnemyTest, AShotLeadsARunningCharacterAndMeetsItsNeck) {
    SceneObject* neck = PlaceCharacter();
    world.player->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        // Only the state is changed; the test never moves the character. The lead must therefore
        // come from the state and heading, and the neck's run is worked out below by formula.
        world.player->SetSTATE(running ? CHARACTER_STATE::RUNNING : CHARACTER_STATE::IDLE);
        Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(8, 2.4f, 0));
        e->GetTransform().SetEulerAngles(Vec3(0, -90, 0));
        world.Frames(1);
        e->ShootNoMiss();
        auto shots = EnemyShots();
        ASSERT_EQ(shots.size(), 1u);
        const Vec3 from = shots[0]->GetTransform().Position(), along = shots[0]->GetTransform().Forward();
        // The launch acts as an impulse of half the velocity field, so the mass divides it to give
        // the flight speed.
        const float speed = shots[0]->velocity / 2 / shots[0]->rb->Mass();
        const Vec3 at = neck->GetTransform().Position();
        // The neck runs ten units a second of game time along +x, or stands.
        const Vec3 run = running ? Vec3(Player::RUN_STEP / 0.02f, 0, 0) : Vec3(0.0f);
        // Both paths are straight lines, so the closest approach is found by sampling two seconds
        // in steps of a millisecond and keeping the smallest gap. The starting value is merely
        // larger than any gap that can occur.
        float nearest = 1e9f;
        for (float t = 0; t < 2; t += 0.001f)
            nearest = std::min(nearest, glm::length(from + along * (speed * t) - (at + run * t)));
        EXPECT_LT(nearest, 0.05f);
        if (!running) {
            EXPECT_NEAR(glm::dot(along, glm::normalize(at - from)), 1, 1e-4);
        }
        Destroy(&shots[0]->GetSceneObject());
        Destroy(&e->GetSceneObject());
        world.Frames(1);
    }
}

// The enemy stands 15 away. A trigger distance of 25 covers that, 10 and 0 do not, and an enemy
// marked as passed does not look even when the character is in reach.
TEST_F(EnemyTest, LooksAtTheCharacterOnlyWithinItsTriggerDistance) {
    PlaceCharacter();
    struct Case {
        float distanceTrigger, enemyX;
        bool passed, looks;
    } cases[] = {{25, 15, false, true}, {10, 15, false, false}, {0, 15, false, false}, {25, 15, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distanceTrigger);
        Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(c.enemyX, 0, 0));
        e->distanceTrigger = c.distanceTrigger;
        e->isPassed = c.passed;
        world.PhysicsSteps(2);
        ASSERT_TRUE(e->lookAt);
        EXPECT_EQ(static_cast<bool>(e->lookAt->lookTarget), c.looks);
        Destroy(&e->GetSceneObject());
        world.Frames(1);
    }
}

TEST_F(EnemyTest, TheLookTurnsTheHeadOnlyWhileThereIsATarget) {
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", kEnemyAt);
    // Without this the enemy could replace the look target that the test sets by hand.
    e->isPassed = true;  // no tracking of the (far away) character
    world.Frames(2);
    Transform* head = e->GetTransform().Find("Hips/Torso/Head");
    ASSERT_NE(head, nullptr);
    const Vec3 still = head->Forward();
    SceneObject* mark = world.Create("Mark");
    mark->GetTransform().SetPosition(Vec3(5, 1.75f, 0));  // to the enemy's right
    e->lookAt->lookTarget = Ref<Transform>(&mark->GetTransform());
    world.Frames(2);
    EXPECT_GT(head->Forward().x, still.x + 0.2f);
    // Clearing the target must bring the head back to its animated pose, so the look may not build
    // up on the bone from frame to frame.
    e->lookAt->lookTarget.Reset();
    world.Frames(2);
    EXPECT_NEAR(glm::dot(head->Forward(), still), 1, 1e-3);
}

// The skin colours the jacket section of the one skinned body (sleeves included) and nothing
// else: the face, boots and the renderer's own tint keep their colours. The rigid-part look
// takes the whole material on its jacket part.
TEST_F(EnemyTest, SkinIsOneOfTheListedMaterials) {
    std::set<std::string> sections;
    for (const char* figure : {"Prefabs/Enemies/Enemy", "Prefabs/Enemies/Boss"})
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(figure);
            Enemy* e = SpawnEnemy(figure, Vec3(20.0f * i, 0, 0));
            auto* skin = e->GetComponent<ChangeEnemySkin>();
            ASSERT_NE(skin, nullptr);
            ASSERT_EQ(skin->skins.size(), 3u);
            auto* body = SceneObject::As<SkinnedMeshRenderer>(skin->render.Get());
            ASSERT_TRUE(body && body->mesh && body->mesh->Skin());
            EXPECT_EQ(&body->GetSceneObject(), &e->GetTransform().Find("Figure")->GetSceneObject());
            const Material& m = body->material;
            // The renderer's tint stays white because the skin colour is stored as an override for
            // the named section; writing it to the tint would colour the face and boots as well.
            EXPECT_EQ(m.color, (Color{1, 1, 1, 1}));
            ASSERT_EQ(m.sections.size(), 1u);
            EXPECT_EQ(m.sections[0].name, "Jacket");
            bool listed = false;
            for (const auto& s : skin->skins) listed = listed || s->color == m.sections[0].color;
            EXPECT_TRUE(listed);
            for (const MeshSection& s : body->mesh->Sections()) sections.insert(s.name);
        }
    EXPECT_TRUE(sections.count("Jacket") && sections.count("Skin") && sections.count("Boots"));
    Enemy* rigid = SpawnEnemy("Prefabs/Enemies/EnemyParts", Vec3(100, 0, 0));
    auto* skin = rigid->GetComponent<ChangeEnemySkin>();
    // An empty section name selects the whole material, which is why the colour is then looked for
    // on the material itself and not in a section.
    ASSERT_TRUE(skin && skin->render && skin->section.empty());
    bool listed = false;
    for (const auto& s : skin->skins) listed = listed || s->color == skin->render->GetMaterial()->color;
    EXPECT_TRUE(listed);
    // The capture must exist before the object is created, as the message about the empty skin
    // list comes up while the component is being set up.
    LogCapture log;
    world.FromJson(R"({"name": "Bare", "components": [{"type": "MeshRenderer", "mesh": "Box"},
        {"type": "ChangeEnemySkin", "render": "."}]})");
    EXPECT_TRUE(log.Contains("no skins"));
}

// A ground under the figure, so a fallen enemy lies on something.
SceneObject* Ground(testing_support::GameWorld& world) {
    SceneObject* g = world.Create("Ground");
    g->SetLayer(Layers::ENVIRONMENT);
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, level with the enemy's
    // feet.
    g->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    g->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 40));
    return g;
}

// Alive, the bones follow the animation and stand; killed, they fall as a ragdoll and come to
// lie on the ground.
TEST_F(EnemyTest, AKilledEnemyFallsAsARagdoll) {
    Ground(world);
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", kEnemyAt);
    ASSERT_NE(e, nullptr);
    world.Frames(1);
    Transform* head = e->GetTransform().Find("Hips/Torso/Head");
    ASSERT_NE(head, nullptr);
    ASSERT_GE(e->rb.size(), 6u) << "hips, torso, head, arms and legs each have a body";
    // Two seconds would be ample for loose bones to drop, so a head still at 1.75 shows that the
    // animation holds them and the bodies are kinematic.
    world.GameSeconds(2);
    EXPECT_NEAR(head->Position().y, 1.75f, 0.05f) << "held up by the animator";
    for (const Ref<RigidBody>& b : e->rb) EXPECT_TRUE(b->IsKinematic());

    // With 1 health left, a body hit with damage 1 brings it to exactly 0, which already counts as
    // dead.
    e->SetHP(1);
    Shot(kBodyY);
    ASSERT_TRUE(e->IsDead());
    EXPECT_TRUE(e->Fallen());
    world.GameSeconds(3);
    for (const Ref<RigidBody>& b : e->rb) {
        EXPECT_FALSE(b->IsKinematic());
        EXPECT_TRUE(b->UseGravity());
    }
    EXPECT_LT(head->Position().y, 0.8f) << "the head came down";
    EXPECT_GT(head->Position().y, -0.3f) << "onto the ground, not through it";
    // The bones hold together.
    Transform* hips = e->GetTransform().Find("Hips");
    // Joints that failed would let the head and hips drift apart even if both ended up on the
    // ground.
    EXPECT_LT(glm::distance(head->Position(), hips->Position()), 1.2f);
}

}  // namespace

// A kill bursts the gems out of the body and jolts the view; a hit that does not kill does
// neither. Only the drawn view moves.
TEST_F(EnemyTest, AKillPopsTheGemsAndShakesTheView) {
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", kEnemyAt);
    ASSERT_NE(e, nullptr);
    world.Frames(1);
    RenderSystem& rs = world.GetEngine().GetSystem<RenderSystem>();
    // This first head hit leaves 1 health, so it serves as the hit that must cause neither gems
    // nor shake; the second one kills.
    Shot(kHeadY);
    world.PhysicsSteps(5);
    EXPECT_TRUE(Named(Enemy::GEM_POP_VFX).empty());
    EXPECT_EQ(rs.ShakeOffset(), Vec2(0.0f));
    Shot(kHeadY);
    ASSERT_TRUE(e->IsDead());
    EXPECT_GT(glm::length(rs.ShakeOffset()), 0.0f);
    world.PhysicsSteps(5);
    auto pops = Named(Enemy::GEM_POP_VFX);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_NEAR(glm::length(pops[0]->GetTransform().Position() - (kEnemyAt + Vec3(0, 1.2f, 0))), 0, 1e-3f);
    // The burst goes up and comes out where the pop was placed.
    EXPECT_GT(pops[0]->GetTransform().Forward().y, 0.99f);
    world.Frames(1);
    // Particle positions are compared with the pop's own place in the world, so a burst that is
    // drawn away from its object would be noticed.
    for (ParticleSystem* ps : pops[0]->GetComponentsInChildren<ParticleSystem>())
        for (const Particle& p : ps->Particles())
            EXPECT_LT(glm::length(p.position - pops[0]->GetTransform().Position()), 3.0f);
    world.GameSeconds(2);
    EXPECT_TRUE(Named(Enemy::GEM_POP_VFX).empty());
}

// A boss placed facing along the route still shows its bar flat to the camera, back and fill
// alike; the figure itself keeps its heading.
TEST_F(EnemyTest, BossBarFacesTheCamera) {
    if (!Camera::Main())
        world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "position": [3, 5, -55], "rotation": [5, 0, 0],
            "components": [{"type": "Camera"}]})");
    ASSERT_TRUE(Camera::Main());
    // The rotation is set whether the camera was found or created here, so the expected angles are
    // the same in both cases.
    Camera::Main()->GetTransform().SetEulerAngles(Vec3(5, 0, 0));
    SceneObject* cam = &Camera::Main()->GetSceneObject();
    Enemy* boss = SpawnEnemy("Prefabs/Enemies/Boss", Vec3(20, 0, 0));
    ASSERT_TRUE(boss && boss->healthBar);
    boss->GetTransform().SetEulerAngles(Vec3(0, -90, 0));
    world.Frames(2);
    const Vec3 camForward = cam->GetTransform().Forward();
    Transform* bar = boss->healthBar->Parent();
    ASSERT_TRUE(bar);
    // The limit of 0.999 allows about 2.5 degrees. A bar that ignored the camera's 5 degree pitch
    // would reach only 0.996 and fail.
    EXPECT_GT(glm::dot(bar->Forward(), camForward), 0.999f);
    EXPECT_GT(glm::dot(boss->healthBar->Right(), cam->GetTransform().Right()), 0.999f);
    // The boss faces along -x, at a right angle to the camera's view, so a value near zero shows
    // that only the bar was turned.
    EXPECT_LT(std::abs(glm::dot(boss->GetTransform().Forward(), camForward)), 0.01f);
}
