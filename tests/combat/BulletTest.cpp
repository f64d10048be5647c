#include <gtest/gtest.h>

#include "BulletFixture.h"
#include "combat/Player.h"
#include "core/CallbackManager.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "screens/UIManager.h"

using namespace platform;
using combat_test::BulletFixture;

namespace {

class BulletTest : public BulletFixture {
protected:
    // The character at the origin with a neck, in a running stage.
    void PlayingCharacter() {
        world.player->GetTransform().SetPosition(Vec3(0.0f));
        SceneObject* neck = world.Create("Neck");
        neck->GetTransform().SetParent(&world.player->GetTransform(), false);
        neck->GetTransform().SetLocalPosition(Vec3(0, 1.5f, 0));
        world.player->neck = Ref<SceneObject>(neck);
        // Stand the test character's capsule on its feet, as a figure's is, so it covers the neck.
        world.player->GetComponent<CapsuleCollider>()->SetCenter(Vec3(0, 1, 0));
        world.run->isPlaying = true;
        world.state->isGameplay = true;
        world.ui->currState = UISTATE::GAMEPLAY;
        CallbackManager::Instance()->OnPlayerHit.Subscribe(this, [this](Player* p, Bullet* b) {
            hitPlayer = p;
            hitBy = b;
        });
    }
    void ExpectLost() {
        EXPECT_EQ(hitPlayer, world.player);
        EXPECT_NE(hitBy, nullptr);
        EXPECT_FLOAT_EQ(Time::TimeScale(), 0.6f);
        EXPECT_NEAR(Time::FixedDeltaTime(), 0.012f, 1e-6);
        EXPECT_FALSE(world.run->isPlaying);
        EXPECT_EQ(world.ui->currState, UISTATE::LOSE);
        EXPECT_EQ(SFXPlays(SoundManager::ClipPath(SFX::GETSHOOT)), 1);
    }
    Player* hitPlayer = nullptr;
    Bullet* hitBy = nullptr;
};

TEST_F(BulletTest, EnvironmentHitLeavesAnImpactBesideTheBoundsPoint) {
    // A wall whose near face is x = 10, from y 0 to 4.
    SceneObject* wall = world.FromJson(R"({"name": "Wall", "tag": "Environment", "position": [11, 2, 0],
        "components": [{"type": "BoxCollider", "size": [2, 4, 4]}]})");
    ASSERT_NE(wall, nullptr);
    struct Case {
        bool fromPlayer;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromPlayer);
        // Resting just touching the face, so the nearest bounds point is exactly (10, 2, 0).
        Bullet* b = Spawn("Prefabs/Bullets/PlayerBullet", Vec3(9.9f, 2, 0))->GetComponent<Bullet>();
        b->fromPlayer = c.fromPlayer;
        world.PhysicsSteps(1);
        EXPECT_FALSE(b->mr->Enabled());
        EXPECT_EQ(b->rb->Velocity(), Vec3(0.0f));
        world.PhysicsSteps(5);
        auto impacts = Named("Bullet_Impact");
        ASSERT_EQ(impacts.size(), 1u);
        const Vec3 at = impacts[0]->GetTransform().Position();
        EXPECT_NEAR(at.x, 8.5f, 1e-4);
        EXPECT_NEAR(at.y, 2, 1e-4);
        EXPECT_NEAR(at.z, 0, 1e-4);
        // Nearly a half turn about x.
        EXPECT_NEAR(std::abs(glm::dot(impacts[0]->GetTransform().Rotation(), math::Euler(Vec3(180, 0, 0)))), 1, 1e-3);
        // The projectile stays, invisible, until its lifetime ends.
        EXPECT_FALSE(b->GetSceneObject().IsDestroyRequested());
        world.GameSeconds(6);
        EXPECT_TRUE(Named("Bullet_Impact").empty());
    }
}

// A round stopped by the ground lies there unseen for the rest of its lifetime; the runner
// reaching it later is not shot by it.
TEST_F(BulletTest, AnEnemyRoundStoppedByTheGroundDoesNotHitTheRunnerReachingIt) {
    PlayingCharacter();
    SceneObject* ground = world.FromJson(R"({"name": "Ground", "tag": "Environment", "position": [11, -1, 0],
        "components": [{"type": "BoxCollider", "size": [4, 2, 4]}]})");
    ASSERT_NE(ground, nullptr);
    Bullet* b = Spawn("Prefabs/Bullets/PlayerBullet", Vec3(11, 0.05f, 0))->GetComponent<Bullet>();
    b->fromPlayer = false;
    world.PhysicsSteps(2);
    ASSERT_FALSE(b->mr->Enabled());
    ASSERT_TRUE(b->spent);
    world.player->GetTransform().SetPosition(Vec3(11, 0, 0));
    world.PhysicsSteps(5);
    EXPECT_EQ(hitPlayer, nullptr);
    EXPECT_TRUE(world.run->isPlaying);
    EXPECT_EQ(world.ui->currState, UISTATE::GAMEPLAY);
}

TEST_F(BulletTest, FlightStaysInThePlaneAndEndsAfterFiveSeconds) {
    Bullet* b = Fire(Vec3(0, 50, 0), Vec3(10, 50, 10));
    Ref<Bullet> ref(b);
    world.PhysicsSteps(1);
    world.Frames(1);
    EXPECT_EQ(b->rb->Velocity().z, 0);
    EXPECT_GT(b->rb->Velocity().x, 0);
    world.GameSeconds(4.8);
    EXPECT_TRUE(ref);
    world.GameSeconds(0.4);
    EXPECT_FALSE(ref);
}

TEST_F(BulletTest, ASpinningProjectileTurnsAboutItsForwardAxis) {
    SceneObject* o = Spawn("Prefabs/Bullets/Throwable", Vec3(0, 50, 0));
    auto* b = o->GetComponent<Bullet>();
    ASSERT_TRUE(b->isRotating);
    o->GetComponent<RigidBody>()->SetUseGravity(false);
    o->GetTransform().LookAt(Vec3(10, 50, 0));
    const Vec3 forward = o->GetTransform().Forward();
    const Vec3 up = o->GetTransform().Up();
    world.Frames(1);
    EXPECT_NEAR(glm::dot(o->GetTransform().Forward(), forward), 1, 1e-4);
    EXPECT_NEAR(glm::dot(o->GetTransform().Up(), up), std::cos(glm::radians(b->rotatingSpeed)), 1e-3);
}

TEST_F(BulletTest, AnEnemyShotThatHitsTheCharacterLosesTheRun) {
    PlayingCharacter();
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(12, 0, 0));
    e->GetTransform().SetEulerAngles(Vec3(0, -90, 0));
    world.Frames(1);
    e->ShootNoMiss();
    world.PhysicsSteps(40);
    ExpectLost();
}

// The lost character lies as a ragdoll with its root body still and its capsule off, so a
// second enemy shot flies through: one loss, one hit sound, and the slow motion of the first
// hit is not started again.
TEST_F(BulletTest, ASecondEnemyShotDuringTheRagdollIsNotSeen) {
    PlayingCharacter();
    int hits = 0;
    CallbackManager::Instance()->OnPlayerHit.Subscribe(&hits, [&hits](Player*, Bullet*) { ++hits; });
    Enemy* first = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(12, 0, 0));
    Enemy* second = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(14, 0, 0));
    for (Enemy* e : {first, second}) e->GetTransform().SetEulerAngles(Vec3(0, -90, 0));
    world.Frames(1);
    first->ShootNoMiss();
    world.PhysicsSteps(40);
    ExpectLost();
    ASSERT_EQ(hits, 1);
    Time::SetTimeScale(1);
    second->ShootNoMiss();
    world.PhysicsSteps(60);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(SFXPlays(SoundManager::ClipPath(SFX::GETSHOOT)), 1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1) << "no second hit slowed time again";
    EXPECT_EQ(world.ui->currState, UISTATE::LOSE);
}

TEST_F(BulletTest, PlayerProjectilesNeverHitTheCharacter) {
    PlayingCharacter();
    Fire(Vec3(-3, 1.5f, 0), Vec3(3, 1.5f, 0), true);
    world.PhysicsSteps(20);
    EXPECT_EQ(hitPlayer, nullptr);
    EXPECT_TRUE(world.run->isPlaying);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
}

TEST_F(BulletTest, AZoneOrderedShotHitsTheCharacter) {
    PlayingCharacter();
    // An enemy ahead and a zone around the character that orders it to fire.
    SceneObject* stage = world.FromJson(R"({"name": "Stage", "children": [
        {"name": "Gunman", "template": "Prefabs/Enemies/Enemy", "position": [12, 0, 0], "rotation": [0, -90, 0]},
        {"name": "Zone", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 3]},
            {"type": "Commander", "interpolateEnter": 0, "timeSlowDown": 1,
             "commands": [{"anim": "ENEMY_SHOOT", "destination": "Gunman"}]}]}]})");
    ASSERT_NE(stage, nullptr);
    Enemy* e = stage->GetTransform().Find("Gunman")->GetSceneObject().GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    world.PhysicsSteps(40);
    EXPECT_TRUE(e->shootNoMiss);
    ExpectLost();
}

TEST_F(BulletTest, ASolidProjectileBumpingIntoAnEnemyHitsIt) {
    world.run->isPlaying = true;
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(0.0f));
    world.Frames(1);
    SceneObject* o = Spawn("Prefabs/Bullets/EnemyBullet", Vec3(-3, 0.9f, 0));
    o->GetComponent<SphereCollider>()->SetIsTrigger(false);
    auto* b = o->GetComponent<Bullet>();
    o->GetTransform().LookAt(Vec3(3, 0.9f, 0));
    b->Launch();
    world.PhysicsSteps(20);
    // Enemy projectiles count too on this path.
    EXPECT_FLOAT_EQ(e->HP(), e->BaseHP() - 1);
    EXPECT_FALSE(b->onHead);
}

}  // namespace

// Every shot shows itself: a flash at the muzzle, facing the flight, gone within a second, and
// a streak that rides along with the projectile; a throw has no flash. The looks do not change
// the flight. An effect name that names nothing is logged once and the shot flies on.
TEST_F(BulletTest, AShotLeavesAFlashAtTheMuzzleAndAStreakBehindIt) {
    struct Case {
        const char* path;
        bool flash;
        const char* trail;
    } cases[] = {{"Prefabs/Bullets/PlayerBullet", true, "Tracer"},
                 {"Prefabs/Bullets/EnemyBullet", true, "Tracer_Enemy"},
                 {"Prefabs/Bullets/Throwable", false, "Throw_Trail"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Vec3 muzzle(0, 40, 0);
        Bullet* b = Fire(muzzle, muzzle + Vec3(10, 0, 0), true, 1, c.path);
        ASSERT_TRUE(b);
        Ref<Bullet> ref(b);
        world.Frames(1);
        auto flashes = Named("Muzzle_Flash");
        ASSERT_EQ(flashes.size(), c.flash ? 1u : 0u);
        if (c.flash) {
            EXPECT_NEAR(glm::length(flashes[0]->GetTransform().Position() - muzzle), 0, 0.5f);
            EXPECT_GT(glm::dot(flashes[0]->GetTransform().Forward(), Vec3(1, 0, 0)), 0.99f);
        }
        Transform* trail = b->GetTransform().Find(c.trail);
        ASSERT_TRUE(trail);
        EXPECT_TRUE(trail->GetSceneObject().GetComponent<TrailRenderer>());
        world.PhysicsSteps(10);
        ASSERT_TRUE(ref);
        EXPECT_GT(b->rb->Velocity().x, 0);
        EXPECT_NEAR(b->rb->Velocity().y, 0, 1e-3f);
        world.GameSeconds(1);
        EXPECT_TRUE(Named("Muzzle_Flash").empty());
        world.GameSeconds(5);
        EXPECT_FALSE(ref);
        EXPECT_TRUE(Named(c.trail).empty());  // gone with its projectile
    }
    LogCapture log;
    Bullet* odd = Fire(Vec3(0, 40, 0), Vec3(10, 40, 0));
    odd->launchVFX = "NoSuchFlash";
    Bullet* again = Fire(Vec3(0, 42, 0), Vec3(10, 42, 0));
    again->launchVFX = "NoSuchFlash";
    world.Frames(1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefabs/VFX/NoSuchFlash"));
    world.PhysicsSteps(5);
    EXPECT_GT(odd->rb->Velocity().x, 0);
}
