#include <gtest/gtest.h>

#include "combat/AimTarget.h"
#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "core/CallbackManager.h"
#include "flow/OutfitChanger.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/loop/TaskScheduler.h"
#include "platform/loop/Time.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;

namespace {

TEST(TimeScaleSlide, LinearInScaledTimeEveryStepEndingExactly) {
    GameWorld world;
    std::vector<float> seen;
    // Sampling in FixedUpdate gives one value per physics step, so a jump or a bounce on the way
    // is seen, which a look at the final scale would miss.
    struct Watch : Component {
        std::vector<float>* out;
        void FixedUpdate() override { out->push_back(Time::TimeScale()); }
    };
    world.Create("W")->AddComponent<Watch>()->out = &seen;
    world.game->InterpolateTimeScale(1.0f, 0.5f);
    // One scaled second at a scale that stays at or above 0.5 takes at most two real seconds, so
    // three leave samples after the end of the slide.
    world.RealSeconds(3.0);
    ASSERT_GT(seen.size(), 20u);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.5f);
    // Strictly falling intermediate values, then exactly 0.5 for good.
    size_t firstEnd = 0;
    while (firstEnd < seen.size() && seen[firstEnd] != 0.5f) ++firstEnd;
    // If 0.5 never came up, firstEnd equals seen.size() and the last loop would check nothing, so
    // the test stops here.
    ASSERT_LT(firstEnd, seen.size());
    EXPECT_GT(firstEnd, 20u);
    for (size_t i = 1; i < firstEnd; ++i) EXPECT_LT(seen[i], seen[i - 1]);
    // Exact comparison is intended: the slide has to end on the target itself, not on a sum of
    // steps close to it.
    for (size_t i = firstEnd; i < seen.size(); ++i) EXPECT_EQ(seen[i], 0.5f);
}

TEST(TimeScaleSlide, EdgeCases) {
    GameWorld world;
    world.game->InterpolateTimeScale(0, 0.3f);  // no duration: at once
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.3f);
    world.game->InterpolateTimeScale(1.0f, 0.3f);  // to the current scale: ends in the first pass
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.3f);
    // Nothing is left sliding: a scale set by hand stays.
    Time::SetTimeScale(0.7f);
    // Three steps give a slide that is still alive the chance to overwrite 0.7.
    world.PhysicsSteps(3);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.7f);

    // A new slide replaces a running one and starts from its intermediate value.
    Time::SetTimeScale(1);
    world.game->InterpolateTimeScale(1.0f, 0.5f);
    world.RealSeconds(0.5);
    const float mid = Time::TimeScale();
    EXPECT_GT(mid, 0.5f);
    EXPECT_LT(mid, 1.0f);
    world.game->InterpolateTimeScale(0.2f, 1.0f);
    // One step is enough to tell the slides apart: the new one rises from mid, while the old one
    // would have gone on falling below it.
    world.PhysicsSteps(1);
    EXPECT_GT(Time::TimeScale(), mid);
    // Far longer than the 0.2 s slide, so an old slide still running would have pulled the scale
    // back towards 0.5.
    world.RealSeconds(2.0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);

    // A pause cuts the slide short where it is.
    world.game->InterpolateTimeScale(1.0f, 0.5f);
    world.PhysicsSteps(5);
    world.state->isPaused = true;
    // Read with no step since the pause was set, so this is the scale at the moment of the cut.
    const float cut = Time::TimeScale();
    // The rest of the slide would fit into two real seconds, so an unchanged scale means it
    // stopped and is not merely slow.
    world.RealSeconds(2.0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), cut);
}

TEST(WaitAndExecute, ZeroWaitsOneStepNegativeWaitsItsMagnitude) {
    GameWorld world;
    uint64_t ranAt = 0;
    const uint64_t step = Time::FixedStepCount();
    world.game->WaitAndExecute([&] { ranAt = Time::FixedStepCount(); }, 0);
    // Still the initial 0: a zero wait is deferred and does not call back from inside
    // WaitAndExecute.
    EXPECT_EQ(ranAt, 0u);
    // Three steps pass, yet the recorded count must be step + 1, which shows that the callback ran
    // in the first of them.
    world.PhysicsSteps(3);
    EXPECT_EQ(ranAt, step + 1);

    double start = Time::GameTime();
    // A callback that never runs leaves -1, which puts at - start below zero and fails the check.
    double at = -1;
    world.game->WaitAndExecute([&] { at = Time::GameTime(); }, -0.5f);
    world.GameSeconds(1.0);
    EXPECT_NEAR(at - start, 0.5, 1.0 / 30 + 1e-6);
}

TEST(HitRouting, EnemyHitsReachTheEnemyAndPlayTheSound) {
    GameWorld world;
    world.GetEngine().RunFrames(1);
    world.GetEngine().GetSystem<AudioSystem>();
    auto* enemy = world.Create("Enemy")->AddComponent<Enemy>();
    enemy->SetHP(2);
    auto* bullet = world.Create("Shot")->AddComponent<Bullet>();
    world.sound->SFXClip.assign(SoundManager::SFX_COUNT, nullptr);
    // The other slots stay null, so the expected clip is the one sound in the table.
    world.sound->SFXClip[static_cast<size_t>(SFX::HITENEMY)] =
        world.GetEngine().GetResources().Load<AudioClip>(SoundManager::ClipPath(SFX::HITENEMY));
    // Cleared right before the hit, so sounds recorded earlier cannot satisfy the check.
    AudioSystem::ClearRecord();
    // The damage is applied within this call, 2 HP becoming 1 before a frame runs; the sound is
    // looked for one frame later.
    CallbackManager::Instance()->EnemyHit(enemy, bullet);
    EXPECT_FLOAT_EQ(enemy->HP(), 1);
    world.Frames(1);
    ASSERT_FALSE(AudioSystem::Recorded().empty());
    EXPECT_EQ(AudioSystem::Recorded().back().clip, "Prefabs/Audio/SFX/GrumletHitted");
}

// The isPlaying flag is the gate: a hit counts only while it is true, and the hit that counts
// clears it, so the next one is ignored.
TEST(HitRouting, OnlyTheFirstPlayerHitOfARunLoses) {
    GameWorld world;
    world.run->isPlaying = false;
    CallbackManager::Instance()->PlayerHit(world.player, nullptr);
    EXPECT_EQ(world.ui->currState, UISTATE::LOADING);  // ignored while no stage is played

    world.run->isPlaying = true;
    // Gives the hit a running movement to stop; without it the IsTweening check below would hold
    // trivially.
    Tweens::Move(&world.player->GetTransform(), Vec3(10, 0, 0), 1.0f);
    CallbackManager::Instance()->PlayerHit(world.player, nullptr);
    EXPECT_FALSE(world.run->isPlaying);
    EXPECT_EQ(world.ui->currState, UISTATE::LOSE);
    EXPECT_FALSE(Tweens::IsTweening(&world.player->GetTransform()));
    // Set back by hand so that a second switch to LOSE would show.
    world.ui->currState = UISTATE::GAMEPLAY;
    CallbackManager::Instance()->PlayerHit(world.player, nullptr);
    EXPECT_EQ(world.ui->currState, UISTATE::GAMEPLAY);
}

TEST(Airdrop, DropsFromAboveLandsAfterASecondAndOpensTheOfferAfterThree) {
    GameWorld world;
    world.GetEngine().Tasks();
    world.resources->StartTask(world.resources->Preload());
    // Preload runs as a task, and the crate is there, inactive, after two steps.
    world.PhysicsSteps(2);
    SceneObject* crate = world.resources->airDrop.Get();
    ASSERT_TRUE(crate);
    EXPECT_FALSE(crate->ActiveSelf());
    SceneObject* offer = world.Create("Offer");
    offer->SetActive(false);
    world.ui->UIInGameShop = Ref<SceneObject>(offer);
    world.player->GetTransform().SetPosition({4, 2, 0});

    const double start = Time::GameTime();
    world.game->InGameShop();
    EXPECT_TRUE(crate->ActiveSelf());
    // The offset from the player is (30, 50, 5): 4 + 30, 2 + 50, 0 + 5.
    EXPECT_EQ(crate->GetTransform().Position(), Vec3(34, 52, 5));
    EXPECT_FALSE(world.ui->bulletParentShown);
    EXPECT_FALSE(world.ui->pauseButtonShown);
    // One second of fall plus one frame for its last update; the crate ends at the player's
    // height, 2, with x still 34.
    world.GameSeconds(1.0 + 1.0 / 30);
    EXPECT_FLOAT_EQ(crate->GetTransform().Position().y, 2.0f);
    EXPECT_EQ(crate->GetTransform().Position().x, 34.0f);
    auto* anim = world.resources->animAirDrop.Get();
    ASSERT_TRUE(anim);
    world.Frames(1);
    EXPECT_TRUE(anim->IsInState("AirDrop"));
    while (!offer->ActiveSelf() && Time::GameTime() - start < 5) world.Frames(1);
    EXPECT_NEAR(Time::GameTime() - start, 3.0, 1.0 / 30 + 1e-6);
}

TEST(Airdrop, WithoutAnOfferScreenTheStageStillEnds) {
    GameWorld world;
    world.run->isPlaying = true;
    const double start = Time::GameTime();
    // No offer object was given to the UI, so the same three-second wait ends in the WIN state.
    world.game->InGameShop();
    while (world.ui->currState != UISTATE::WIN && Time::GameTime() - start < 5) world.Frames(1);
    EXPECT_EQ(world.ui->currState, UISTATE::WIN);
    EXPECT_NEAR(Time::GameTime() - start, 3.0, 1.0 / 30 + 1e-6);
}

// The finish zone starts the airdrop while enemy shots may still be in flight. A stage lost in
// the offer's wait, or left for the next one, must not open its offer: that screen's done
// button would win the stage after all (or the next one, unplayed).
TEST(Airdrop, AStageLostOrLeftBeforeTheOfferOpensGetsNoOffer) {
    for (const bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "lost" : "left");
        GameWorld world;
        SceneObject* offer = world.Create("Offer");
        offer->SetActive(false);
        world.ui->UIInGameShop = Ref<SceneObject>(offer);
        world.run->isPlaying = true;
        world.game->InGameShop();
        world.GameSeconds(1);
        if (lost) {
            CallbackManager::Instance()->PlayerHit(world.player, nullptr);
            EXPECT_EQ(world.ui->currState, UISTATE::LOSE);
        } else {
            world.game->LoadStage(1);
        }
        world.GameSeconds(4);
        EXPECT_FALSE(offer->ActiveSelf());
        EXPECT_NE(world.ui->currState, UISTATE::WIN);
        if (lost) {
            EXPECT_EQ(world.ui->currState, UISTATE::LOSE);
        }
    }
}

// The shop can equip twice in quick succession: the set of the first request is still loading
// when the second comes. Only the last request's pieces may end up on the character.
TEST(WeaponChange, TheLastRequestWinsAndNothingElseStaysOnTheHand) {
    struct Case {
        const char* first;
        const char* last;
        size_t pieces;
    } cases[] = {{"WG002", "WG001", 1}, {"WG001", "WG002", 2}, {"WT001", "WM001", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        GameWorld world({}, false);
        world.state->userData.equippedWeapon = c.first;
        OutfitChanger::Instance()->ChangeOutfit("A001", true);  // in play: it stands where it is
        world.Frames(1);                                        // the character starts and asks for its saved set
        Player* p = world.run->player.Get();
        ASSERT_TRUE(p);
        world.ui->ChangeWeapon(c.last);
        world.GameSeconds(1);
        SceneObject& character = p->GetSceneObject();
        const auto sets = world.GetScene().FindObjectsOfType<Weapons>();
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0]->GetSceneObject().Name().rfind(c.last, 0), 0u);
        EXPECT_EQ(p->weapons.Get(), sets[0]);
        EXPECT_EQ(character.GetComponentsInChildren<Weapon>(true).size(), c.pieces);
        EXPECT_EQ(character.GetComponentsInChildren<AimTarget>(true).size(), 1u);
    }
}

// An outfit or weapon saved by a build whose catalogue had it, and this one has not: the
// player still gets a character and a weapon, with the reason logged.
TEST(SavedItems, UnknownOutfitAndWeaponFallBackToTheDefaults) {
    GameWorld world({}, false);
    world.state->userData.equippedWeapon = "WG999";
    LogCapture log;
    OutfitChanger::Instance()->ChangeOutfit("A999", true);
    world.GameSeconds(1);
    Player* p = world.run->player.Get();
    ASSERT_TRUE(p) << "the default outfit stands in";
    EXPECT_EQ(p->GetSceneObject().Name().rfind(OutfitChanger::DEFAULT_OUTFIT, 0), 0u);
    ASSERT_TRUE(p->weapons) << "the default weapon stands in";
    EXPECT_EQ(p->weapons->GetSceneObject().Name().rfind(GameManager::DEFAULT_WEAPON, 0), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Prefabs/Player/A999\" is no template"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no weapon set \"Prefabs/Weapons/WG999\""));
}

}  // namespace
