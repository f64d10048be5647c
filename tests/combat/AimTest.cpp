/*
 * Checks the character's aiming by geometry: where the aim marker goes, what an aim window
 * switches on and off, where the laser line ends and what it reports, and where a shot heads. The
 * fixtures build on each other: AimWindowTest adds a sliding window to the character, and
 * LaserTest adds an aim target, stills the pose and lights the laser directly. Tests change the
 * scene, let a frame or some game time pass, and then read the result, because the marker moves
 * over time and the laser works out its line during a frame.
 */
#include <gtest/gtest.h>

#include "combat/Explosion.h"

#include <cmath>

#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "combat/LaserAim.h"
#include "combat/LookAt.h"
#include "combat/MetaTarget.h"
#include "combat/PlayerFixture.h"
#include "combat/RunState.h"
#include "combat/Weapons.h"
#include "platform/io/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Template.h"

using namespace platform;
using combat_test::CharacterTest;

namespace {

// Radians per degree, pi / 180.
constexpr float kRad = 0.017453292f;

// The pivot is 1 right of and 4 above the character, at z 0. For the root at (3, 2, 5) it is (4,
// 6, 0), so an unflipped 75 puts the marker at x = 4 + 6 * cos 75 = 5.55 and y = 6 + 6 * sin 75 =
// 11.80. The flipped angles are not plain mirror images: 75 mirrored would be 105, but 125 is
// expected. degreeZ only adds depth: 30 gives z = 3 and leaves x and y as they were, so the marker
// is then more than six units away.
TEST_F(CharacterTest, AimDegreePlacesTheMarkerSixUnitsFromThePivot) {
    struct Case {
        bool flip;
        float degree, degreeZ;
        float aimed;  // the angle the marker ends up at
    } cases[] = {
        {false, 0, 0, -20},  {false, 75, 0, 75},   {false, -96.16f, 0, -96.16f}, {false, 180, 0, 180},
        {false, 45, 30, 45}, {true, 75, 0, 125},   {true, -96.16f, 0, -106.16f}, {true, 0, 0, -180},
        {true, 180, 0, 180}, {false, -20, 0, -20},
    };
    root->GetTransform().SetPosition(Vec3(3, 2, 5));  // the pivot ignores the character's z
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degree);
        SCOPED_TRACE(c.flip);
        player->isFlip = c.flip;
        player->SetAimDegree(c.degree, c.degreeZ);
        // Long enough for the marker's tween to finish, so the final place is measured and not one
        // on the way.
        world.GameSeconds(0.2);
        const Vec3 m = player->direction->GetTransform().Position();
        EXPECT_NEAR(m.x, 3 + 1 + 6 * std::cos(c.aimed * kRad), 1e-3);
        EXPECT_NEAR(m.y, 2 + 4 + 6 * std::sin(c.aimed * kRad), 1e-3);
        EXPECT_NEAR(m.z, 6 * std::sin(c.degreeZ * kRad), 1e-3);
        ASSERT_TRUE(player->lookAt);
        EXPECT_EQ(player->lookAt->lookTarget.Get(), &player->direction->GetTransform());
    }
}

TEST_F(CharacterTest, AimAheadIsAboutSixPointSixFourAheadAndTwoUp) {
    const Vec3 p = root->GetTransform().Position();
    player->SetAimDegree(0, 0);
    world.GameSeconds(0.2);
    const Vec3 m = player->direction->GetTransform().Position();
    EXPECT_NEAR(m.x - p.x, 6.64f, 0.01f);
    EXPECT_NEAR(m.y - p.y, 1.95f, 0.01f);
    EXPECT_NEAR(m.z, 0, 1e-4);
}

// The second aim arrives one frame into the first one's tween. The marker must end exactly where
// the second alone would put it, with nothing left of the first still pulling on it.
TEST_F(CharacterTest, SecondAimWithinTheTweenReplacesTheFirst) {
    player->SetAimDegree(75, 0);
    world.Frames(1);
    const Vec3 mid = player->direction->GetTransform().Position();
    player->SetAimDegree(-96.16f, 0);
    world.GameSeconds(0.3);
    const Vec3 p = root->GetTransform().Position();
    const Vec3 m = player->direction->GetTransform().Position();
    EXPECT_NEAR(m.x, p.x + 1 + 6 * std::cos(-96.16f * kRad), 1e-3);
    EXPECT_NEAR(m.y, p.y + 4 + 6 * std::sin(-96.16f * kRad), 1e-3);
    // Shows that the marker really had to travel after the second call, so the checks above are
    // not met by a marker that never moved.
    EXPECT_GT(glm::length(mid - m), 1.0f);
}

TEST_F(CharacterTest, SetAimTargetSetsOrClearsTheLookTarget) {
    SceneObject* stageTarget = world.Create("StageTarget");
    player->SetAimTarget(&stageTarget->GetTransform());
    EXPECT_EQ(player->lookAt->lookTarget.Get(), &stageTarget->GetTransform());
    player->SetAimTarget(nullptr);
    EXPECT_FALSE(player->lookAt->lookTarget);
}

// A started character and a window that slides 4 units up in one second. The frame at the end of
// SetUp lets the new window component start before a test calls it.
class AimWindowTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        player->StartGame();
        ASSERT_TRUE(player->laserAim);
        windowObj = world.FromJson(R"({"name": "Window", "position": [0, 0, 0],
            "components": [{"type": "MetaTarget", "targetMove": [0, 4, 0], "duration": 1}]})");
        ASSERT_TRUE(windowObj);
        window = windowObj->GetComponent<MetaTarget>();
        world.Frames(1);
    }
    SceneObject* windowObj = nullptr;
    MetaTarget* window = nullptr;
};

// Permission to fire changes at once in both directions. The laser lags only on opening:
// `isRendering` is still false right after StartAnim and true by 0.1 s. The line renderer picks up
// `isRendering` in the next frame, which is why a frame passes before each check of `line`.
TEST_F(AimWindowTest, OpeningLetsTheCharacterFireAndLightsTheLaserShortlyAfter) {
    window->StartAnim();
    EXPECT_TRUE(player->canShoot);
    EXPECT_EQ(player->MetaTarget(), window);
    EXPECT_FALSE(player->laserAim->isRendering);
    world.GameSeconds(0.1);
    EXPECT_TRUE(player->laserAim->isRendering);
    world.Frames(1);
    EXPECT_TRUE(player->laserAim->line->Enabled());

    window->StopAnim();
    EXPECT_FALSE(player->canShoot);
    EXPECT_EQ(player->MetaTarget(), nullptr);
    EXPECT_FALSE(player->laserAim->isRendering);
    world.Frames(1);
    EXPECT_FALSE(player->laserAim->line->Enabled());
}

TEST_F(AimWindowTest, WindowClosedWithinTheDelayLeavesTheLaserOff) {
    window->StartAnim();
    world.Frames(1);
    window->StopAnim();
    // Twice the time in which an open window lights its laser, so a switch-on left pending by
    // StartAnim would have shown by now.
    world.GameSeconds(0.2);
    EXPECT_FALSE(player->laserAim->isRendering);
}

TEST_F(AimWindowTest, StoppingMidSlideKeepsThePlaceAndTheNextSlideGoesOnFromThere) {
    window->StartAnim();
    world.GameSeconds(0.5);
    window->StopAnim();
    const float stoppedAt = windowObj->GetTransform().LocalPosition().y;
    // Wide bounds: they prove the slide was stopped part way without fixing how it eases.
    EXPECT_GT(stoppedAt, 0.2f);
    EXPECT_LT(stoppedAt, 3.8f);
    world.GameSeconds(1.0);
    EXPECT_FLOAT_EQ(windowObj->GetTransform().LocalPosition().y, stoppedAt);
    window->StartAnim();
    world.Frames(1);
    const float next = windowObj->GetTransform().LocalPosition().y;
    EXPECT_GE(next, stoppedAt);
    // One frame into the new slide the window must still be near the stopping place; a restart
    // from 0 or a jump to the end would fall outside these bounds.
    EXPECT_LT(next, stoppedAt + 1.0f);
    world.GameSeconds(1.1);
    // The slide's end stays at 4. A slide that added the full move to the stopping place would end
    // higher.
    EXPECT_NEAR(windowObj->GetTransform().LocalPosition().y, 4, 1e-4);
}

// StopAnim must put the spine back to the rotation stored in `upperBody`, which is read before the
// window opens. The bone is turned by 25 and 10 degrees in between, so the restore has something
// to undo.
TEST_F(AimWindowTest, ClosingRestoresTheUpperBodyRotation) {
    Transform* spine = Bone(combat_test::kSpine);
    ASSERT_EQ(player->upperBody.part.Get(), &spine->GetSceneObject());
    const Vec3 rest = player->upperBody.initRotation;
    window->StartAnim();
    // The animator is off so that only the restore writes the bone.
    player->animator->SetEnabled(false);
    spine->SetEulerAngles(rest + Vec3(25, 10, 0));
    window->StopAnim();
    const Quat expected = math::Euler(rest);
    // Either sign of a quaternion means the same rotation, so the size of the dot product is
    // compared; 0.9999 allows under 2 degrees.
    EXPECT_GT(std::fabs(glm::dot(spine->Rotation(), expected)), 0.9999f);
}

// An aim target 3 units in front of the laser's muzzle frame, as a weapon set places it.
class LaserTest : public AimWindowTest {
protected:
    void SetUp() override {
        AimWindowTest::SetUp();
        Transform* gunPoint = Bone(combat_test::kGunPoint);
        ASSERT_TRUE(gunPoint);
        SceneObject* target = world.Create("AimTarget");
        target->GetTransform().SetParent(gunPoint, false);
        target->GetTransform().SetLocalPosition(Vec3(0, 0, 3));
        player->aimTarget = Ref<SceneObject>(target);
        player->animator->SetEnabled(false);  // a still pose, so the laser's frame is fixed
        laser = player->laserAim.Get();
        // Lights the laser without opening the window, so there is no delay to wait out.
        laser->SetAim(true);
    }
    LaserAim* laser = nullptr;
};

// The line's points are in the laser's own frame, so with nothing in the way its end is (0, 0, 30)
// whichever way the gun points. Tests that need the end in the world pass it through
// TransformPoint.
TEST_F(LaserTest, WithoutEnvironmentAheadTheSecondPointIsThirtyAlongTheAim) {
    world.Frames(1);
    LineRenderer* line = laser->line.Get();
    ASSERT_EQ(line->PositionCount(), 2);
    EXPECT_NEAR(glm::length(line->GetPosition(0) - laser->GetTransform().LocalPosition()), 0, 1e-5);
    EXPECT_NEAR(glm::length(line->GetPosition(1) - Vec3(0, 0, 30)), 0, 1e-4);
}

TEST_F(LaserTest, EnvironmentAheadEndsTheLineAtTheHitPoint) {
    const Vec3 from = laser->GetTransform().Position();
    const Vec3 ahead = glm::normalize(player->aimTarget->GetTransform().Position() - from);
    SceneObject* wall = world.Create("Wall");
    wall->SetLayer(Layers::ENVIRONMENT);
    // The wall is 1 thick along the aim, so a centre at 10.5 puts its near face at 10, where the
    // line must end.
    wall->GetTransform().SetPosition(from + ahead * 10.5f);
    wall->GetTransform().SetRotation(math::LookRotation(ahead));
    wall->AddComponent<BoxCollider>()->SetSize(Vec3(4, 4, 1));
    world.Frames(1);
    const Vec3 end = laser->GetTransform().TransformPoint(laser->line->GetPosition(1));
    EXPECT_NEAR(glm::length(end - (from + ahead * 10.0f)), 0, 1e-2);

    // The same wall on another layer does not stop the line.
    wall->SetLayer(Layers::DEFAULT);
    world.Frames(1);
    EXPECT_NEAR(glm::length(laser->line->GetPosition(1) - Vec3(0, 0, 30)), 0, 1e-4);
}

// All the explosives are triggers, so the search has to see triggers. `Aside` is closer than the
// barrel but 3 units off the line in z, outside its unit box, so picking the nearest explosive by
// distance alone would give the wrong one.
TEST_F(LaserTest, TheExplosiveInSightIsTheOneBeforeAnythingSolid) {
    const Vec3 from = laser->GetTransform().Position();
    const Vec3 ahead = glm::normalize(player->aimTarget->GetTransform().Position() - from);
    auto box = [&](const char* name, Vec3 at, int layer) {
        SceneObject* o = world.Create(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize(Vec3(1.0f));
        return o;
    };
    SceneObject* barrel = box("Barrel", from + ahead * 12.0f, Layers::DEFAULT);
    barrel->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Explosion* x = barrel->AddComponent<Explosion>();
    SceneObject* aside = box("Aside", from + ahead * 6.0f + Vec3(0, 0, 3), Layers::DEFAULT);
    aside->GetComponent<BoxCollider>()->SetIsTrigger(true);
    aside->AddComponent<Explosion>();
    world.Frames(1);
    EXPECT_EQ(laser->ExplosiveInSight(), x);

    // A nearer one counts while its object is active and until it is destroyed.
    SceneObject* nearer = box("Nearer", from + ahead * 10.0f, Layers::DEFAULT);
    nearer->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Explosion* near = nearer->AddComponent<Explosion>();
    world.Frames(1);
    EXPECT_EQ(laser->ExplosiveInSight(), near);
    nearer->SetActive(false);
    world.Frames(1);
    EXPECT_EQ(laser->ExplosiveInSight(), x);
    nearer->SetActive(true);
    world.Frames(1);
    EXPECT_EQ(laser->ExplosiveInSight(), near);
    world.GetScene().Destroy(nearer);
    world.Frames(1);
    EXPECT_EQ(laser->ExplosiveInSight(), x);

    // Scenery in front hides it; scenery behind it does not.
    SceneObject* wall = box("Wall", from + ahead * 20.0f, Layers::ENVIRONMENT);
    world.Frames(1);
    EXPECT_EQ(laser->ExplosiveInSight(), x);
    // From 20, behind the barrel at 12, to 8, in front of it. Only the order along the aim
    // changes.
    wall->GetTransform().SetPosition(from + ahead * 8.0f);
    world.Frames(1);
    EXPECT_EQ(laser->ExplosiveInSight(), nullptr);

    // With the wall behind the barrel again, the laser being off is the only reason left for
    // finding nothing.
    wall->GetTransform().SetPosition(from + ahead * 20.0f);
    laser->SetAim(false);
    world.Frames(1);
    EXPECT_EQ(laser->ExplosiveInSight(), nullptr);
}

// The hint needs the tutorial flag, and the test makes sure it is on level 1. The target has only
// the enemy layer and a collider, no Enemy component, so these are enough to bring the hint up.
// The line still runs its full 30 units: an enemy does not end it as scenery does.
TEST_F(LaserTest, TutorialHintShowsWhenTheLaserCrossesAnEnemyOnTheFirstLevel) {
    SceneObject* hint = world.Create("Hint");
    hint->SetActive(false);
    world.ui->UITutorial = Ref<SceneObject>(hint);
    world.ui->isTutorial = true;
    ASSERT_EQ(world.ui->Level(), 1);
    const Vec3 from = laser->GetTransform().Position();
    const Vec3 ahead = glm::normalize(player->aimTarget->GetTransform().Position() - from);
    SceneObject* enemy = world.Create("Enemy");
    enemy->SetLayer(Layers::ENEMY);
    enemy->GetTransform().SetPosition(from + ahead * 8.0f);
    enemy->AddComponent<SphereCollider>();
    world.Frames(1);
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_NEAR(glm::length(laser->line->GetPosition(1) - Vec3(0, 0, 30)), 0, 1e-4);
}

// The tap cue: on a living enemy the line wears its on-target look and a ring is drawn round
// the enemy; once the enemy is dead, or the laser is off, the line is back to its own look.
TEST_F(LaserTest, OnALivingEnemyTheLineChangesAndTheEnemyIsRinged) {
    LineRenderer* line = laser->line.Get();
    SceneObject* markObj = world.Create("LaserMark");
    LineRenderer* mark = markObj->AddComponent<LineRenderer>();
    laser->mark = Ref<LineRenderer>(mark);
    // The line's own look is read after a frame with no enemy about, as the value it must return
    // to later.
    world.Frames(1);
    const Color idle = line->color;
    const float idleWidth = line->width;
    ASSERT_NE(idle, laser->onTargetColor);
    EXPECT_FALSE(laser->OnTarget());
    EXPECT_FALSE(mark->Enabled());

    const Vec3 from = laser->GetTransform().Position();
    const Vec3 ahead = glm::normalize(player->aimTarget->GetTransform().Position() - from);
    SceneObject* enemyObj = world.Create("Enemy");
    enemyObj->SetLayer(Layers::ENEMY);
    // The object's origin is its feet. Lowering it by 0.9 and raising the collider by the same
    // amount puts the sphere's centre on the beam, 8 units out.
    enemyObj->GetTransform().SetPosition(from + ahead * 8.0f - Vec3(0, 0.9f, 0));
    SphereCollider* body = enemyObj->AddComponent<SphereCollider>();
    body->SetCenter(Vec3(0, 0.9f, 0));
    Enemy* enemy = enemyObj->AddComponent<Enemy>();
    world.Frames(1);
    ASSERT_FALSE(enemy->IsDead());
    EXPECT_TRUE(laser->OnTarget());
    EXPECT_EQ(line->color, laser->onTargetColor);
    EXPECT_FLOAT_EQ(line->width, laser->onTargetWidth);
    EXPECT_GT(line->haloWidth, line->width);
    ASSERT_TRUE(mark->Enabled());
    ASSERT_GT(mark->PositionCount(), 8);
    const Vec3 middle = enemyObj->GetTransform().Position() + Vec3(0, 0.9f, 0);
    // Every point of the ring lies markRadius from the body's middle, not from the feet.
    for (const Vec3& p : mark->WorldPositions()) EXPECT_NEAR(glm::length(p - middle), laser->markRadius, 1e-3);

    enemy->SetHP(0);
    world.Frames(1);
    EXPECT_FALSE(laser->OnTarget());
    EXPECT_EQ(line->color, idle);
    EXPECT_FLOAT_EQ(line->width, idleWidth);
    EXPECT_FALSE(mark->Enabled());

    // Living again, the enemy gets its ring back, so its disappearance below comes from switching
    // the laser off and not from the earlier death.
    enemy->SetHP(3);
    world.Frames(1);
    EXPECT_TRUE(mark->Enabled());
    laser->SetAim(false);
    world.Frames(1);
    EXPECT_FALSE(mark->Enabled());
    EXPECT_FALSE(laser->OnTarget());
}

// The shot must follow the red line: for every aim kind, with scenery ahead ending the line,
// the projectile's path from the muzzle passes through the point where the line ends.
TEST_F(CharacterTest, ShotsLeaveTheMuzzleTowardsThePointTheLaserShows) {
    auto set = world.GetEngine().GetResources().Load<Template>("Prefabs/Weapons/WG001");
    ASSERT_TRUE(set);
    SceneObject* weapons = world.GetScene().Instantiate(set);
    player->EquipWeapon(weapons->GetComponent<Weapons>());
    player->bullet = world.GetEngine().GetResources().Load<Template>("Prefabs/Bullets/PlayerBullet");
    player->animator->SetEnabled(false);  // a still pose: only the aim below turns the gun
    world.state->isGameplay = true;
    player->laserAim = Ref<LaserAim>(root->GetComponentInChildren<LaserAim>(true));
    LaserAim* laser = player->laserAim.Get();
    ASSERT_TRUE(laser);
    ASSERT_TRUE(player->aimTarget);
    Transform* gunPoint = Bone(combat_test::kGunPoint);
    SceneObject* wall = world.Create("Wall");
    wall->SetLayer(Layers::ENVIRONMENT);
    wall->AddComponent<BoxCollider>()->SetSize(Vec3(30, 30, 0.2f));
    struct Case {
        const char* kind;
        // AIM_FRONT is -20 because that is where an unflipped aim of 0 ends up. The gun is turned
        // directly to these angles here, without going through the marker.
        float degree;  // the aim in the running plane, as SetAimDegree turns it
    } cases[] = {{"AIM_FRONT", -20}, {"AIM_UP", 75}, {"AIM_DOWN", -96.16f}, {"AIM_BACK", 180}, {"AIM_45", 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Vec3 aim(std::cos(c.degree * kRad), std::sin(c.degree * kRad), 0);
        gunPoint->SetRotation(math::LookRotation(aim));
        // The wall is 0.2 thick, so its near face is 9.9 from the muzzle. It moves with each aim
        // and is turned to face it, so the same distance holds for all five.
        wall->GetTransform().SetPosition(gunPoint->Position() + aim * 10.0f);
        wall->GetTransform().SetRotation(math::LookRotation(aim));
        laser->SetAim(true);
        world.Frames(1);
        const Vec3 end = laser->GetTransform().TransformPoint(laser->line->GetPosition(1));
        ASSERT_NEAR(glm::length(end - gunPoint->Position()), 9.9f, 0.3f) << "the wall ends the line";
        player->Shoot(player->weapons->weapons[0].Get());
        // The newest bullet is at the back of the holder, so earlier cases' shots do not get in
        // the way.
        Bullet* shot = world.run->bulletHolder.back().Get();
        ASSERT_TRUE(shot);
        const Vec3 from = shot->GetTransform().Position();
        const Vec3 heading = shot->GetTransform().Forward();  // the launch push runs along it
        const Vec3 toEnd = end - from;
        // Distance from the line's end to the shot's path: the part of `toEnd` along `heading` is
        // taken away and the rest is measured. For toEnd (9, 0.01, 0) and heading (1, 0, 0) it is
        // 0.01, within the limit.
        const float miss = glm::length(toEnd - heading * glm::dot(toEnd, heading));
        EXPECT_LT(miss, 0.02f) << "the path passes the line's end this far away";
        // A shot fired exactly backwards would also have a miss of nearly 0, so the sign is
        // checked as well.
        EXPECT_GT(glm::dot(toEnd, heading), 0) << "towards it";
        // Sets the ammunition again after the shot, so the next case does not depend on how many
        // were fired before it.
        player->weapons->Setammo(6);
    }
}

}  // namespace
