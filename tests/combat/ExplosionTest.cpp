#include <gtest/gtest.h>

#include "BulletFixture.h"
#include "combat/Enemy.h"
#include "combat/Explosion.h"
#include "platform/animation/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Transform.h"
#include "screens/UIManager.h"

using namespace platform;
using combat_test::BulletFixture;

namespace {

class ExplosionTest : public BulletFixture {
protected:
    Explosion* Barrel(Vec3 at) {
        SceneObject* o = Spawn("Prefabs/Stage/Explosive", at);
        return o ? o->GetComponent<Explosion>() : nullptr;
    }
    // A player projectile from the left into the barrel at x.
    // The projectile may be gone afterwards, so it comes back as a handle.
    Ref<Bullet> Into(float x, bool fromPlayer = true) {
        Ref<Bullet> b(Fire(Vec3(x - 3, 0.6f, 0), Vec3(x + 3, 0.6f, 0), fromPlayer));
        world.PhysicsSteps(20);
        return b;
    }
};

TEST_F(ExplosionTest, EveryBlastPaysEveryLivingEnemyInRange) {
    world.run->isPlaying = true;
    Explosion* x = Barrel(Vec3(0.0f));
    ASSERT_NE(x, nullptr);
    Enemy* a = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(4, 0, 2));
    Enemy* b = SpawnEnemy("Prefabs/Enemies/Boss", Vec3(-5, 0, -2));
    Enemy* far = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(40, 0, 0));
    world.Frames(1);
    a->gem = 7;
    b->gem = 3;
    b->SetHP(25);  // stands through one blast
    far->gem = 100;

    Ref<Bullet> first = Into(0);
    EXPECT_FALSE(first);  // the blast takes the projectile
    EXPECT_EQ(world.ui->tempCash, 10);
    EXPECT_FLOAT_EQ(a->HP(), a->BaseHP() - 10);
    EXPECT_FALSE(a->animator->Enabled());
    EXPECT_FALSE(x->idleVFX->ActiveSelf());
    EXPECT_FALSE(x->fireworkGO->ActiveSelf());
    EXPECT_TRUE(x->SplashVFX->ActiveSelf());
    EXPECT_EQ(SFXPlays(SoundManager::ClipPath(SFX::BIGEXPLOSION)), 1);

    ASSERT_TRUE(a->IsDead());
    ASSERT_FALSE(b->IsDead());
    Into(0);
    EXPECT_EQ(world.ui->tempCash, 13) << "the boss, still standing, pays again; the body already down does not";
    EXPECT_FLOAT_EQ(b->HP(), 5);
    EXPECT_FLOAT_EQ(far->HP(), far->BaseHP());
    // Blast damage is no kill: no kill count, no boss bar.
    EXPECT_EQ(world.ui->tempKill, 0);
    EXPECT_FLOAT_EQ(b->healthFill, 1);
    EXPECT_EQ(SFXPlays(SoundManager::ClipPath(SFX::BIGEXPLOSION)), 2);
}

TEST_F(ExplosionTest, EveryBlastReplaysTheSplash) {
    Explosion* x = Barrel(Vec3(0.0f));
    ASSERT_NE(x, nullptr);
    world.Frames(1);
    std::vector<ParticleSystem*> splash = x->SplashVFX->GetComponentsInChildren<ParticleSystem>(true);
    ASSERT_FALSE(splash.empty());
    // Steps until the blast takes the projectile, so the splash is looked at as it starts.
    auto blast = [&] {
        Ref<Bullet> b(Fire(Vec3(-3, 0.6f, 0), Vec3(3, 0.6f, 0), true));
        for (int i = 0; i < 20 && b; ++i) world.PhysicsSteps(1);
        ASSERT_FALSE(b);
    };
    for (int round = 0; round < 2; ++round) {
        blast();
        for (ParticleSystem* ps : splash) {
            EXPECT_TRUE(ps->IsPlaying()) << "blast " << round + 1 << ": " << ps->GetSceneObject().Name();
            for (int i = 0; i < 200; ++i) ps->Simulate(0.05f);  // the splash burns out
            ASSERT_FALSE(ps->IsAlive());
        }
    }
}

TEST_F(ExplosionTest, OnlyPlayerProjectilesSetItOff) {
    Explosion* x = Barrel(Vec3(0.0f));
    Enemy* a = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(4, 0, 2));
    world.Frames(1);
    Ref<Bullet> shot(Into(0, false));
    EXPECT_TRUE(shot);
    EXPECT_FLOAT_EQ(a->HP(), a->BaseHP());
    EXPECT_EQ(world.ui->tempCash, 0);
    EXPECT_TRUE(x->idleVFX->ActiveSelf());
}

TEST_F(ExplosionTest, BodiesInRangeAreThrownAndWeighted) {
    Barrel(Vec3(0.0f));
    SceneObject* crate = world.FromJson(R"({"name": "Loose", "position": [3, 0.5, 0],
        "components": [{"type": "RigidBody", "mass": 1, "useGravity": false}, {"type": "BoxCollider"}]})");
    auto* body = crate->GetComponent<RigidBody>();
    world.Frames(1);
    Into(0);
    world.PhysicsSteps(2);
    EXPECT_FLOAT_EQ(body->Mass(), 100);
    EXPECT_GT(body->Velocity().x, 0);  // pushed away from the barrel
}

TEST_F(ExplosionTest, TheCharacterInRangeStopsTheBlast) {
    // The character stands next to the barrel: the blast stops at it and keeps the projectile.
    auto* anim = world.player->GetSceneObject().AddComponent<Animator>();
    world.player->GetTransform().SetPosition(Vec3(-2, 0, 0));
    Barrel(Vec3(0.0f));
    world.Frames(1);
    Ref<Bullet> shot(Fire(Vec3(-0.8f, 0.6f, 0), Vec3(3, 0.6f, 0)));
    world.PhysicsSteps(2);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(anim->Enabled());
    EXPECT_EQ(SFXPlays(SoundManager::ClipPath(SFX::BIGEXPLOSION)), 1);
}

// A blast makes the enemies in reach go limp and throws their bones away from it.
TEST_F(ExplosionTest, ABlastThrowsTheEnemiesBonesAway) {
    world.run->isPlaying = true;
    Explosion* x = Barrel(Vec3(0.0f));
    ASSERT_NE(x, nullptr);
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(3, 0, 0));
    ASSERT_NE(e, nullptr);
    world.Frames(1);
    Transform* hips = e->GetTransform().Find("Hips");
    const Vec3 before = hips->Position();
    Into(0.0f);
    EXPECT_TRUE(e->Fallen());
    EXPECT_FALSE(e->animator->Enabled());
    world.GameSeconds(0.3);
    const Vec3 moved = hips->Position() - before;
    EXPECT_GT(moved.x, 0.3f) << "away from the blast";
    EXPECT_GT(glm::length(moved), 0.5f);
}

}  // namespace
