/*
 * Drives a character through running, aiming, shooting, idling and the boss celebration, and
 * checks the positions, animator values, ammo and bullets that come out. A test sets flags and
 * state on the player and the shared world, lets a chosen number of frames, physics steps or
 * seconds pass, and then reads the outcome. The armed fixture adds a hand-made weapon set with one
 * piece and equips it, so a shot goes from player to set to muzzle and ends in the run's bullet
 * list. Two tests on table building make their own world from JSON, because they need bone and
 * hand names the fixture's character does not have.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "combat/AimTarget.h"
#include "combat/Bullet.h"
#include "combat/PlayerFixture.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/device/Screen.h"
#include "platform/log/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;
using combat_test::CharacterTest;

namespace {

// Distance per step shrinks with the time scale while the number of steps per real second stays
// the same. At scale 0.6 and yaw 90 a step covers 0.2 * 0.6 = 0.12, so 50 steps move the character
// 6 units along x. At yaw 45 the same run gives 6 * sin(45°), about 4.24, and z still has to stay
// put.
TEST_F(CharacterTest, SlowMotionKeepsFiftyStepsPerRealSecondAndStepLengthScales) {
    struct Case {
        float scale;
        float yaw;
    } cases[] = {{0.6f, 90}, {1.0f, 90}, {0.6f, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        SCOPED_TRACE(c.yaw);
        root->GetTransform().SetPosition(Vec3(0, 10, 0));
        root->GetTransform().SetEulerAngles(Vec3(0, c.yaw, 0));
        world.run->isPlaying = true;
        player->SetSTATE(CHARACTER_STATE::RUNNING);
        Time::SetTimeScale(c.scale);
        world.Frames(2);  // the step length follows the new scale from here on
        EXPECT_NEAR(Time::FixedDeltaTime(), 0.02f * c.scale, 1e-6);

        const Vec3 start = root->GetTransform().Position();
        const uint64_t steps0 = Time::FixedStepCount();
        world.RealSeconds(1.0);
        // The measured count, not a flat 50, goes into the distance check below. One step more or
        // less at the edge of the second is within tolerance here and so does not upset the much
        // tighter position check.
        const double steps = static_cast<double>(Time::FixedStepCount() - steps0);
        EXPECT_NEAR(steps, 50, 1);

        const Vec3 end = root->GetTransform().Position();
        const float perStep = 0.2f * c.scale;
        const float rad = c.yaw * 0.017453292f;
        EXPECT_NEAR(end.x - start.x, steps * perStep * std::sin(rad), 1e-3);
        EXPECT_NEAR(end.y, start.y, 1e-4);  // gravity is off until the stage load switches it on
        EXPECT_NEAR(end.z, start.z, 1e-5);  // walking never changes z
    }
}

// Movement and running dust need both the play flag and the RUNNING state. The last case has the
// right state but no play, the two before it have play but another state.
TEST_F(CharacterTest, DoesNotAdvanceUnlessRunningDuringPlay) {
    struct Case {
        bool playing;
        CHARACTER_STATE state;
        bool moves;
    } cases[] = {
        {true, CHARACTER_STATE::RUNNING, true},
        {true, CHARACTER_STATE::ANIMATION, false},
        {true, CHARACTER_STATE::IDLE, false},
        {false, CHARACTER_STATE::RUNNING, false},
    };
    ParticleSystem* dust = player->dustRunning.at(1).Get();
    ASSERT_TRUE(dust);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        SCOPED_TRACE(c.playing);
        // Dust is stopped before each case, because the first one leaves it playing and that would
        // otherwise carry over into the cases that expect none.
        player->ParticleSet(false);
        world.run->isPlaying = c.playing;
        player->SetSTATE(c.state);
        const float x0 = root->GetTransform().Position().x;
        world.PhysicsSteps(5);
        // Five steps of 0.2 at normal time scale, facing +x, cover about 1.0, so half a unit
        // cleanly separates walking from standing still. Both sides are bools, which lets one line
        // check the moving and the resting cases.
        EXPECT_EQ(root->GetTransform().Position().x > x0 + 0.5f, c.moves);
        EXPECT_EQ(dust->IsPlaying(), c.moves);
    }
}

TEST_F(CharacterTest, GroundPitchFollowsOnlyTheGround) {
    // A ramp pitched 20° under the character: the pitch blends towards it, yaw and roll stay.
    SceneObject* ramp = world.FromJson(R"({"name": "Ramp", "tag": "Environment", "layer": "Environment",
        "position": [0, -0.5, 0], "rotation": [20, 0, 0],
        "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})");
    ASSERT_TRUE(ramp);
    root->GetTransform().SetPosition(Vec3(0, 0.5f, 0));
    root->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    world.run->isPlaying = true;
    player->SetSTATE(CHARACTER_STATE::RUNNING);
    world.PhysicsSteps(3);
    const Vec3 e = root->GetTransform().EulerAngles();
    // After three steps the pitch must have left zero but need not have reached the ramp's 20°.
    // The upper bound catches a blend that overshoots.
    EXPECT_GT(e.x, 1.0f);
    EXPECT_LT(e.x, 20.5f);
    EXPECT_NEAR(e.y, 90, 0.5f);
    // Euler angles can come back as values just under 360, so roll is shifted into a range around
    // zero first. For example 359.8 becomes 539.8, then 179.8 after the modulo, and finally -0.2,
    // which passes, while a plain comparison with 0 would fail.
    EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0, 0.5f);
}

// StartGame adds the animator's parameter names to the end of characterParams without clearing it,
// so a second call leaves the list twice as long. Code that reads the list has to cope with
// duplicates.
TEST_F(CharacterTest, StartGameAppendsEveryParameterNameEachCall) {
    Animator* anim = player->animator.Get();
    ASSERT_TRUE(anim);
    std::vector<std::string> names;
    for (const AnimatorParameter& p : anim->Parameters()) names.push_back(p.name);
    const std::set<std::string> required{"IsIdle",      "IsJump",     "IsSlide_Front", "IsFrontflip",
                                         "IsFallshoot", "IsBackflip", "IsReload"};
    // These names have to exist in the controller itself. Further parameters are allowed, since
    // the check looks for a subset.
    for (const std::string& r : required) EXPECT_NE(std::find(names.begin(), names.end(), r), names.end()) << r;

    player->StartGame();
    // Vector equality also fixes the order: names are stored in the order in which the animator
    // lists them.
    EXPECT_EQ(player->characterParams, names);
    EXPECT_EQ(player->STATE(), CHARACTER_STATE::RUNNING);
    player->StartGame();
    std::vector<std::string> twice = names;
    twice.insert(twice.end(), names.begin(), names.end());
    EXPECT_EQ(player->characterParams, twice);
}

// The setup puts the aim flag, state and yaw at values other than the expected ones, so the checks
// after SetIdle can't pass on leftovers.
TEST_F(CharacterTest, SetIdleStandsFacingPlusXWithGravityAndIdleAnimation) {
    player->canShoot = true;
    player->StartGame();
    root->GetTransform().SetEulerAngles(Vec3(0, 10, 0));
    player->SetIdle();
    EXPECT_FALSE(player->canShoot);
    EXPECT_EQ(player->STATE(), CHARACTER_STATE::IDLE);
    EXPECT_NEAR(root->GetTransform().EulerAngles().y, 90, 1e-3);
    ASSERT_TRUE(player->rb);
    EXPECT_TRUE(player->rb->UseGravity());
    Animator* anim = player->animator.Get();
    EXPECT_TRUE(anim->GetBool("IsIdle"));
    EXPECT_FALSE(anim->GetBool("IsReload"));
    // Animator bools can be read back right after SetIdle, but the state name is looked at after a
    // frame, once the animator has had a chance to take the transition.
    world.Frames(1);
    EXPECT_EQ(anim->CurrentStateName(0), "IDLE");
}

TEST_F(CharacterTest, BeforeFirstFrameTablesAreBuilt) {
    // Own body plus the seven bones.
    EXPECT_EQ(player->rbChild.size(), 8u);
    EXPECT_EQ(player->rb.Get(), root->GetComponent<RigidBody>());
    EXPECT_FALSE(player->rb->UseGravity());
    // One fewer than the bodies above: the character's own body is in rbChild but is not a ragdoll
    // part.
    EXPECT_EQ(player->ragdollParts.size(), 7u);
    const std::pair<Weapon::PLACEMENT, const char*> placements[] = {
        {Weapon::PLACEMENT::RIGHT_GUNPOINT, "Right_GunPoint"},
        {Weapon::PLACEMENT::RIGHT_THROWABLEPOINT, "Right_ThrowablePoint"},
        {Weapon::PLACEMENT::RIGHT_MELEEPOINT, "Right_MeleePoint"},
        {Weapon::PLACEMENT::LEFT_GUNPOINT, "Left_GunPoint"},
        {Weapon::PLACEMENT::LEFT_THROWABLEPOINT, "Left_ThrowablePoint"},
        {Weapon::PLACEMENT::LEFT_MELEEPOINT, "Left_MeleePoint"},
    };
    for (const auto& [value, name] : placements) {
        // A lookup with find lets a missing placement fail with its name in the message. The
        // pointer is checked separately, because an entry could exist and still hold nothing.
        auto it = player->weaponPlacements.find(value);
        ASSERT_NE(it, player->weaponPlacements.end()) << name;
        ASSERT_TRUE(it->second);
        EXPECT_EQ(it->second->GetSceneObject().Name(), name);
    }
    ParticleSystem* dust = player->dustRunning.at(1).Get();
    ASSERT_TRUE(dust);
    EXPECT_FALSE(dust->IsPlaying());
}

// Hand points match whatever their case, and the first match in the hierarchy wins: right_gunpoint
// is kept and the later Right_GunPoint is ignored, which leaves two placements. Of the other
// children only mixBone becomes a ragdoll part. MixBone differs in case, mix_nobody has no body,
// and Other has neither the prefix nor a collider.
TEST(CharacterTables, PlacementNamesIgnoreTheirCaseAndRagdollNamesDoNot) {
    testing_support::GameWorld world{{}, false};
    world.state->userData.equippedWeapon = "";
    SceneObject* c = world.FromJson(R"({"name": "C", "components": [{"type": "Player"}, {"type": "RigidBody"}],
        "children": [
          {"name": "right_gunpoint"}, {"name": "LEFT_MeleePoint"}, {"name": "Right_GunPoint"},
          {"name": "mixBone", "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]},
          {"name": "MixBone", "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]},
          {"name": "mix_nobody", "components": [{"type": "SphereCollider"}]},
          {"name": "Other", "components": [{"type": "RigidBody"}]}]})");
    ASSERT_TRUE(c);
    // The tables are filled just before the first frame, so they can't be read until one has run.
    world.Frames(1);
    Player* p = c->GetComponent<Player>();
    ASSERT_EQ(p->weaponPlacements.size(), 2u);
    EXPECT_EQ(p->weaponPlacements.at(Weapon::PLACEMENT::RIGHT_GUNPOINT)->GetSceneObject().Name(), "right_gunpoint");
    EXPECT_EQ(p->weaponPlacements.at(Weapon::PLACEMENT::LEFT_MELEEPOINT)->GetSceneObject().Name(), "LEFT_MeleePoint");
    ASSERT_EQ(p->ragdollParts.size(), 1u);
    EXPECT_EQ(p->ragdollParts[0].Body()->GetSceneObject().Name(), "mixBone");
    // The character's own body plus mixBone, MixBone and Other. The body list does not filter by
    // name, unlike the ragdoll list.
    EXPECT_EQ(p->rbChild.size(), 4u);
}

// A ragdoll list that already has entries when the character starts is taken as it is. mixB would
// qualify by name and components, yet it is not added, so content can limit the ragdoll to chosen
// bones.
TEST(CharacterTables, PrefilledRagdollListIsNotCollectedAgain) {
    testing_support::GameWorld world{{}, false};
    world.state->userData.equippedWeapon = "";
    SceneObject* c = world.FromJson(R"({"name": "C",
        "components": [{"type": "Player", "ragdollParts": [{"rb": "mixA", "col": "mixA"}]}, {"type": "RigidBody"}],
        "children": [
          {"name": "mixA", "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]},
          {"name": "mixB", "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]}]})");
    ASSERT_TRUE(c);
    world.Frames(1);
    Player* p = c->GetComponent<Player>();
    ASSERT_EQ(p->ragdollParts.size(), 1u);
    EXPECT_EQ(p->ragdollParts[0].Body()->GetSceneObject().Name(), "mixA");
    // The listed part is still switched off before the first frame; the unlisted one is not.
    auto* colA = c->GetTransform().Find("mixA")->GetComponent<Collider>();
    // mixB acts as the control: its collider keeps the enabled state it was created with, which
    // shows that switching off goes through the list and not through the hierarchy.
    auto* colB = c->GetTransform().Find("mixB")->GetComponent<Collider>();
    EXPECT_FALSE(colA->Enabled());
    EXPECT_TRUE(colA->IsTrigger());
    EXPECT_TRUE(colB->Enabled());
}

// The sign of the delay is dropped, so -0.5 waits as long as 0.5. Both cases must still be pending
// at 0.45 game seconds and finished by 0.55.
TEST_F(CharacterTest, WaitAndExecuteWaitsTheMagnitudeOrOnePhysicsStep) {
    struct Case {
        float f;
        double notYet;  // game seconds after which it has not run
        double ran;     // further game seconds after which it has
    } cases[] = {{-0.5f, 0.45, 0.1}, {0.5f, 0.45, 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        bool done = false;
        // The callback holds a reference to a local of this loop pass, so it has to run before the
        // pass ends. The second wait below covers that.
        player->WaitAndExecute([&] { done = true; }, c.f);
        world.GameSeconds(c.notYet);
        EXPECT_FALSE(done);
        world.GameSeconds(c.ran);
        EXPECT_TRUE(done);
    }
    // f = 0: not at once, but right after the next physics step.
    bool done = false;
    uint64_t stepWhenRun = 0;
    const uint64_t before = Time::FixedStepCount();
    // The callback notes the step count at which it ran. Comparing it with the count taken before
    // the call shows that a zero delay means exactly one physics step, not an immediate call.
    player->WaitAndExecute(
        [&] {
            done = true;
            stepWhenRun = Time::FixedStepCount();
        },
        0);
    EXPECT_FALSE(done);
    world.PhysicsSteps(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(stepWhenRun, before + 1);
}

// A one-piece gun set with its own projectile, equipped directly.
class ArmedCharacterTest : public CharacterTest {
protected:
    // Builds the gun before equipping it. Type, placement, muzzle and projectile are filled in
    // first, because equipping reads the placement to find the hand and the muzzle to hang the aim
    // target on. A failed assertion in here makes the test framework skip the test body, so the
    // tests can use the members below without checking them.
    void SetUp() override {
        CharacterTest::SetUp();
        bulletTemplate = Template::FromJson(R"({"name": "TestBullet", "tag": "Bullet",
            "components": [{"type": "Bullet", "velocity": 40}, {"type": "RigidBody", "useGravity": false},
                           {"type": "SphereCollider", "radius": 0.05, "isTrigger": true}]})",
                                            "test bullet");
        ASSERT_TRUE(bulletTemplate);
        SceneObject* setObj = world.FromJson(R"({"name": "TestSet", "components": [{"type": "Weapons", "MAX_AMMO": 6}],
            "children": [{"name": "Gun", "components": [{"type": "Weapon"}],
                          "children": [{"name": "Muzzle", "position": [0, 0.05, 0.3]}]}]})");
        ASSERT_TRUE(setObj);
        set = setObj->GetComponent<Weapons>();
        gun = setObj->GetTransform().Find("Gun")->GetComponent<Weapon>();
        gun->type = Weapon::TYPE::GUN;
        gun->placement = Weapon::PLACEMENT::RIGHT_GUNPOINT;
        gun->firePoint = Ref<Transform>(setObj->GetTransform().Find("Gun/Muzzle"));
        gun->bullet = bulletTemplate;
        world.Frames(1);
        // Ammo is set after the frame that initialises the set, so the tests begin with 3 of 6
        // rounds.
        set->Setammo(3);
        player->EquipWeapon(set);
    }
    std::shared_ptr<Template> bulletTemplate;
    // Plain pointers to components that belong to the scene object. The fixture does not delete
    // them.
    Weapons* set = nullptr;
    Weapon* gun = nullptr;
};

// Equipping reparents twice: the piece goes to the origin of the hand point, and the aim target
// goes under the muzzle, 3 units ahead on its local z. As a child of the muzzle, the target
// follows whatever way the gun points.
TEST_F(ArmedCharacterTest, EquipHangsThePieceOnItsHandAndTheAimTargetOnItsMuzzle) {
    EXPECT_EQ(player->weapons.Get(), set);
    Transform* hand = Bone(combat_test::kGunPoint);
    ASSERT_TRUE(hand);
    EXPECT_EQ(gun->GetTransform().Parent(), hand);
    EXPECT_NEAR(glm::length(gun->GetTransform().LocalPosition()), 0, 1e-5);
    ASSERT_TRUE(player->aimTarget);
    Transform& at = player->aimTarget->GetTransform();
    EXPECT_EQ(at.Parent(), gun->firePoint.Get());
    EXPECT_NEAR(glm::length(at.LocalPosition() - Vec3(0, 0, 3)), 0, 1e-5);
    EXPECT_TRUE(player->aimTarget->GetComponent<AimTarget>());

    // Equipping nothing keeps the set.
    player->EquipWeapon(nullptr);
    EXPECT_EQ(player->weapons.Get(), set);
}

// The limit lies at 80% of the screen height, bracketed here by 0.79 and 0.81. On a screen 1000
// high, a tap at y = 790 fires and one at y = 810 does not. Heights count from the bottom, so the
// large fractions are the top of the screen.
TEST_F(ArmedCharacterTest, TapsFireOnlyBelowTheTopFifth) {
    world.ui->StartGame();  // gameplay, playing, running
    player->canShoot = true;
    const float h = static_cast<float>(Screen::Height());
    struct Case {
        float yFraction;
        bool fires;
    } cases[] = {{0.1f, true}, {0.5f, true}, {0.79f, true}, {0.81f, false}, {0.95f, false}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yFraction);
        // Refilled per case, so that a shot reads as 3 to 2 however many cases fired before it.
        // The bullet list keeps growing, which is why its size is compared with the one taken just
        // before the tap.
        set->Setammo(3);
        const size_t bullets = world.run->bulletHolder.size();
        world.Tap(Vec2(Screen::Width() * 0.5f, c.yFraction * h));
        world.Frames(1);
        EXPECT_EQ(set->ammo(), c.fires ? 2 : 3);
        EXPECT_EQ(world.run->bulletHolder.size(), bullets + (c.fires ? 1 : 0));
    }
    // No aim window: taps never fire, wherever they land.
    player->canShoot = false;
    set->Setammo(3);
    // This point is low on the screen, where the first case above shows that a tap fires, so the
    // closed aim window alone accounts for the missing shot.
    world.Tap(Vec2(10, 10));
    world.Frames(1);
    EXPECT_EQ(set->ammo(), 3);
}

TEST_F(ArmedCharacterTest, ShotLeavesTheMuzzleTowardsTheAimTarget) {
    world.ui->StartGame();
    player->StartGame();
    // By now the player holds the projectile template of the equipped gun.
    EXPECT_EQ(player->bullet, bulletTemplate);
    world.GameSeconds(0.2);  // the aim marker has settled
    set->Setammo(2);
    player->Shoot();
    ASSERT_EQ(world.run->bulletHolder.size(), 1u);
    Bullet* b = world.run->bulletHolder[0].Get();
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->fromPlayer);
    EXPECT_EQ(b->damage, set->damage);
    EXPECT_EQ(set->ammo(), 1);
    // The bullet stands at the root of the scene. Under the muzzle it would be dragged along by
    // the hand's later movement.
    EXPECT_EQ(b->GetTransform().Parent(), nullptr);
    const Vec3 muzzle = gun->firePoint->Position();
    const Vec3 aim = player->aimTarget->GetTransform().Position();
    // No frame has run since Shoot, so the bullet has not flown yet and must still sit on the
    // muzzle.
    EXPECT_NEAR(glm::length(b->GetTransform().Position() - muzzle), 0, 1e-4);
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.999 allows
    // a deviation of roughly 2.5 degrees.
    EXPECT_GT(glm::dot(b->GetTransform().Forward(), glm::normalize(aim - muzzle)), 0.999f);

    // An empty magazine fires nothing and stays empty.
    set->Setammo(0);
    player->Shoot();
    EXPECT_EQ(set->ammo(), 0);
    EXPECT_EQ(world.run->bulletHolder.size(), 1u);
}

// One gun object is reused with its type changed, and it is handed straight to Shoot, which takes
// the set's turn order out of play. GUN, THROWABLE and MELEE each cost one round and add one
// bullet. NONE costs nothing, adds nothing and logs a warning.
TEST_F(ArmedCharacterTest, EachPieceKindFiresAsItShould) {
    world.ui->StartGame();
    player->StartGame();
    struct Case {
        Weapon::TYPE type;
        bool launches;
        const char* warning;
    } cases[] = {
        {Weapon::TYPE::GUN, true, nullptr},
        {Weapon::TYPE::THROWABLE, true, nullptr},
        {Weapon::TYPE::MELEE, true, nullptr},  // a swing that did nothing made melee sets unwinnable
        {Weapon::TYPE::NONE, false, "Invalid WeaponTYPE!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // A fresh capture per pass, so a warning logged in an earlier case can't satisfy a later
        // one.
        LogCapture log;
        gun->type = c.type;
        set->Setammo(4);
        const size_t before = world.run->bulletHolder.size();
        player->Shoot(gun);
        EXPECT_EQ(set->ammo(), c.launches ? 3 : 4);
        EXPECT_EQ(world.run->bulletHolder.size(), before + (c.launches ? 1 : 0));
        if (c.warning) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        }
    }
}

// The plain fixture equips no set. Shoot has to notice that, log it and leave without creating a
// bullet.
TEST_F(CharacterTest, ShootWithoutAWeaponSetOnlyWarns) {
    world.state->isGameplay = true;
    LogCapture log;
    player->Shoot();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Weapons NULL can't shoot"));
    EXPECT_TRUE(world.run->bulletHolder.empty());
}

// The celebration runs in stages. Aiming and running stop within the call, after one second the
// character faces 180° and plays its win animation, and by 2.1 seconds the boss flag is cleared
// and the win screen is up.
TEST_F(CharacterTest, BossCelebrationEndsInTheWinScreen) {
    player->isBossKilled = true;
    player->canShoot = true;
    player->SetSTATE(CHARACTER_STATE::RUNNING);
    player->CelebrationBoss();
    EXPECT_FALSE(player->canShoot);
    EXPECT_EQ(player->STATE(), CHARACTER_STATE::IDLE);
    world.GameSeconds(1.0);
    EXPECT_NEAR(root->GetTransform().EulerAngles().y, 180, 0.5f);
    EXPECT_EQ(player->animator->CurrentStateName(0), "WIN");
    EXPECT_TRUE(player->isBossKilled);
    // The screen must not cut the animation short, so one second in, the flag is still set and the
    // UI is not yet in its win state.
    EXPECT_NE(world.ui->currState, UISTATE::WIN);
    world.GameSeconds(1.1);
    EXPECT_FALSE(player->isBossKilled);
    EXPECT_EQ(world.ui->currState, UISTATE::WIN);
}

}  // namespace
