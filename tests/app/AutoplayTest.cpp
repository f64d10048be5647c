// The bot's closest call: the game time from an enemy shot leaving the gun to its nearest pass
// by the character's neck, over the shots that missed.
#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "combat/BulletFixture.h"
#include "combat/Player.h"
#include "platform/physics/CapsuleCollider.h"

using namespace platform;
using combat_test::BulletFixture;

namespace {

class AutoplayTest : public BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        world.run->isPlaying = true;
        bot = world.Create("Autoplay")->AddComponent<Autoplay>();
        world.Frames(1);  // the bot subscribes to the hub
        world.player->GetTransform().SetPosition(Vec3(0.0f));
        neck = world.Create("Neck");
        neck->GetTransform().SetParent(&world.player->GetTransform(), false);
        neck->GetTransform().SetLocalPosition(Vec3(0, 1.5f, 0));
        world.player->neck = Ref<SceneObject>(neck);
        // The body reaches from the feet to above the neck, as the character's does.
        if (auto* body = world.player->GetComponent<CapsuleCollider>()) body->SetCenter(Vec3(0, 1, 0));
    }
    double FireAt(float rise);
    Autoplay* bot = nullptr;
    SceneObject* neck = nullptr;
};

// An enemy 12 units ahead fires at the neck; the character then rises by `rise` (0 stays in
// the shot's way). Returns the flight time the shot needs to reach the neck's x.
double AutoplayTest::FireAt(float rise) {
    Enemy* e = SpawnEnemy("Prefabs/Enemies/Enemy", Vec3(12, 0, 0));
    EXPECT_NE(e, nullptr);
    if (!e) return 0;
    e->GetTransform().SetEulerAngles(Vec3(0, -90, 0));
    world.Frames(1);
    e->ShootNoMiss();
    Bullet* shot = nullptr;
    for (Bullet* b : world.GetScene().FindObjectsOfType<Bullet>())
        if (!b->fromPlayer) shot = b;
    EXPECT_NE(shot, nullptr);
    if (!shot) return 0;
    const double flight =
        (shot->GetTransform().Position().x - neck->GetTransform().Position().x) / (shot->velocity / 2);
    world.player->GetTransform().SetPosition(Vec3(0, rise, 0));
    world.PhysicsSteps(100);
    return flight;
}

TEST_F(AutoplayTest, AShotThatPassesByIsTheClosestCall) {
    const double flight = FireAt(4);
    EXPECT_GT(flight, 0.1);
    // The launch impulse acts at the next physics step (0.02 s).
    EXPECT_NEAR(bot->ClosestCall(), flight, 0.05);
}

TEST_F(AutoplayTest, AShotThatHitsIsNoClosestCall) {
    FireAt(0);
    EXPECT_EQ(bot->ClosestCall(), -1);
}

}  // namespace
