// The HUD (magazine icons, hit effects, level label), the stage select's buttons and the
// loader's handling of a missing template.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "combat/Enemy.h"
#include "platform/animation/Animator.h"
#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "screens/ScreensWorld.h"
#include "screens/StageButton.h"
#include "screens/UIBullet.h"
#include "screens/UICash.h"
#include "screens/UILevel.h"
#include "screens/UIStageSelect.h"
#include "screens/UIVFX.h"
#include "support/TempDir.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

// Gives one entry per icon made so far, in row order, so icons kept but hidden show up as false; a
// missing icon counts as hidden too.
std::vector<bool> IconsShown(const UIGameplay& hud) {
    std::vector<bool> out;
    for (const auto& b : hud.bulletHolder) out.push_back(b && b->GetSceneObject().ActiveSelf());
    return out;
}

TEST(Hud, MagazineIconsGrowToTheLargestMagazineAndAreReused) {
    ScreensWorld w;
    // Stage 2 keeps the tutorial out of the way, which shows on stage 1.
    w.Playing(2);
    UIGameplay& hud = *w.ui->uiGameplay;
    hud.UISpawnBullet(8, true);
    ASSERT_EQ(hud.bulletHolder.size(), 8u);
    std::vector<UIBullet*> first;
    // Raw pointers to the first icons, to prove later that the same ones are still in use. Going
    // from 8 to 6 hides two; going to 10 shows them again and makes two more.
    for (auto& b : hud.bulletHolder) first.push_back(b.Get());
    hud.UISpawnBullet(6, true);
    EXPECT_EQ(IconsShown(hud), (std::vector<bool>{true, true, true, true, true, true, false, false}));
    hud.UISpawnBullet(10, true);
    ASSERT_EQ(hud.bulletHolder.size(), 10u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(hud.bulletHolder[i].Get(), first[i]);
    EXPECT_EQ(IconsShown(hud), std::vector<bool>(10, true));
}

TEST(Hud, AMagazineLargerThanTheRowDrawsOneRowAndCountsTheRoundsLeft) {
    // The rows run in order on one HUD: the last expects MAX_ROW_ICONS icons for a magazine of 6
    // because the larger ones before it made them. Up to MAX_ROW_ICONS the icons alone tell the
    // count; one round more switches the text on.
    struct Case {
        int magazine;
        size_t icons;
        bool counted;
    } cases[] = {{UIGameplay::MAX_ROW_ICONS, UIGameplay::MAX_ROW_ICONS, false},
                 {UIGameplay::MAX_ROW_ICONS + 1, UIGameplay::MAX_ROW_ICONS, true},
                 {100000, UIGameplay::MAX_ROW_ICONS, true},
                 {6, UIGameplay::MAX_ROW_ICONS, false}};  // the icons of the larger magazines stay, hidden
    ScreensWorld w;
    w.Playing(2);
    UIGameplay& hud = *w.ui->uiGameplay;
    ASSERT_TRUE(hud.bulletCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magazine);
        hud.UISpawnBullet(c.magazine, true);
        EXPECT_EQ(hud.bulletHolder.size(), c.icons);
        int shown = 0;
        for (const bool on : IconsShown(hud)) shown += on;
        // The icons on view are capped at one row: 100000 rounds still light MAX_ROW_ICONS of
        // them, while 6 rounds light 6.
        EXPECT_EQ(shown, std::min(c.magazine, UIGameplay::MAX_ROW_ICONS));
        EXPECT_EQ(hud.bulletCount->GetSceneObject().ActiveSelf(), c.counted);
        if (!c.counted) continue;
        EXPECT_EQ(hud.bulletCount->GetText(), "x0");  // a new magazine shows as spent
        // The reload's number is read after a frame, a shot's at once. ShootBulletUI takes the
        // rounds held before the shot, so 100000 gives x99999.
        w.ui->UIReloadBullet(c.magazine);
        w.Frames(1);
        EXPECT_EQ(hud.bulletCount->GetText(), "x" + std::to_string(c.magazine));
        w.ui->ShootBulletUI(c.magazine);
        EXPECT_EQ(hud.bulletCount->GetText(), "x" + std::to_string(c.magazine - 1));
        w.ui->SetBulletParent(false);  // the in-stage offer hides the whole magazine
        EXPECT_FALSE(hud.bulletCount->GetSceneObject().ActiveSelf());
        w.ui->SetBulletParent(true);
        EXPECT_TRUE(hud.bulletCount->GetSceneObject().ActiveSelf());
    }
}

TEST(Hud, EachShotEmptiesTheLastFullIconAndTheLastShotTurnsTheFirstRed) {
    ScreensWorld w;
    w.Playing(2);
    UIGameplay& hud = *w.ui->uiGameplay;
    hud.UISpawnBullet(3, true);  // a new magazine shows as spent until the reload walks it
    w.Frames(1);
    // Reads the animator's current state, which moves on with the frames, so time has to run
    // between a call and its check.
    auto state = [&](int i) { return hud.bulletHolder[i]->bulletFillAnim->CurrentStateName(); };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(state(i), "Shoot") << i;
    w.ui->UIReloadBullet(3);
    // 0.3 seconds of game time must be enough for the reload to walk three icons.
    w.GameSeconds(0.3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(state(i), "Reload") << i;
    // The argument is the number of rounds before the shot, so the icon emptied sits at one less:
    // 3 empties index 2, 2 empties index 1 and turns index 0 red as the last round left, 1 empties
    // index 0.
    w.ui->ShootBulletUI(3);
    w.Frames(1);
    EXPECT_EQ(state(2), "Shoot");
    EXPECT_EQ(state(0), "Reload");
    w.ui->ShootBulletUI(2);
    w.Frames(1);
    EXPECT_EQ(state(1), "Shoot");
    EXPECT_EQ(state(0), "Red");
    w.ui->ShootBulletUI(1);
    w.Frames(1);
    EXPECT_EQ(state(0), "Shoot");
    // One less than 0 would be index -1, so the call has to return without touching the row.
    w.ui->ShootBulletUI(0);  // nothing left: nothing happens
}

TEST(Hud, ResumingFromPauseKeepsTheIconsAndAnyOtherEntryResetsThem) {
    ScreensWorld w;
    w.Playing(2);
    UIGameplay& hud = *w.ui->uiGameplay;
    hud.UISpawnBullet(4, false);
    w.ui->UIReloadBullet(4);
    w.GameSeconds(0.3);
    // One spent icon at index 3 and full ones before it make a mixed row. A reset would put index
    // 0 back to Shoot, so index 0 is the one that proves the resume kept the icons.
    w.ui->ShootBulletUI(4);
    w.Frames(1);
    hud.Pause();
    w.RealSeconds(0.6);
    w.ui->uiPause->No();
    w.RealSeconds(0.6);
    ASSERT_EQ(w.ui->currState, UISTATE::GAMEPLAY);
    w.Frames(1);
    EXPECT_EQ(hud.bulletHolder[3]->bulletFillAnim->CurrentStateName(), "Shoot");
    EXPECT_EQ(hud.bulletHolder[0]->bulletFillAnim->CurrentStateName(), "Reload");
    // Any other entry resets the magazine to spent.
    w.ui->SetUIState(UISTATE::MAINMENU);
    // Gameplay is now entered from the menu and not from pause, so index 0, full until here, must
    // read as spent.
    w.ui->SetUIState(UISTATE::GAMEPLAY);
    w.Frames(1);
    EXPECT_EQ(hud.bulletHolder[0]->bulletFillAnim->CurrentStateName(), "Shoot");
}

TEST(Hud, TenQuickHitsPlayOneAtATimeForNineSecondsOfRealTime) {
    ScreensWorld w;
    w.Playing(2);
    w.ui->SetUseSkin(SKIN::Gun);
    // Stretched by a scale of 0.3, nine seconds would take 9 / 0.3 = 30 of real time, far beyond
    // the loop's limit of 12.
    Time::SetTimeScale(0.3f);  // slow motion does not stretch them
    // No frame runs between the calls, so the effects have to queue: ten at 0.9 seconds make up
    // the 9 seconds checked below.
    for (int i = 0; i < 10; ++i) w.ui->UIEffect(false);
    UIVFX& vfx = *w.ui->uiVFX;
    const double start = Time::RealTime();
    int most = 0;
    // isSpawn covers the effect being played and the queue those still waiting, so the loop goes
    // on until both are done; the limit of 12 seconds ends it if they never are.
    while (Time::RealTime() - start < 12 && (vfx.isSpawn || !vfx.queue.empty())) {
        w.Frames(1);
        int shown = 0;
        for (auto& o : vfx.uiVFX) shown += o && o->ActiveSelf();
        most = std::max(most, shown);
    }
    EXPECT_NEAR(Time::RealTime() - start, 9.0, 0.15);
    EXPECT_EQ(most, 1);
}

TEST(Hud, HitEffectDependsOnTheHitAndTheWeapon) {
    // The numbers are indexes into uiVFX. A head hit gives 5 with the gun and with Outfit alike,
    // though Outfit has no effect for a body hit. A gun's body hit may give one of three, so the
    // test accepts each of them.
    struct Case {
        SKIN skin;
        bool head;
        std::vector<int> allowed;  // empty: no effect
    } cases[] = {{SKIN::Gun, true, {5}},        {SKIN::Gun, false, {0, 1, 2}}, {SKIN::Melee, false, {3}},
                 {SKIN::Throwable, false, {4}}, {SKIN::Outfit, false, {}},     {SKIN::Outfit, true, {5}}};
    ScreensWorld w;
    for (const Case& c : cases) {
        // No frame runs in this loop, so an effect stays in the queue instead of being played.
        // Clearing it first makes a size of 1 mean this hit alone.
        w.ui->uiVFX->queue.clear();
        w.ui->SetUseSkin(c.skin);
        w.ui->UIEffect(c.head);
        if (c.allowed.empty()) {
            EXPECT_TRUE(w.ui->uiVFX->queue.empty());
            continue;
        }
        ASSERT_EQ(w.ui->uiVFX->queue.size(), 1u);
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), w.ui->uiVFX->queue.front()), c.allowed.end());
    }
}

TEST(Hud, LevelLabelShowsTheChosenStageDuringAStageSelectRun) {
    ScreensWorld w;
    w.ui->SetLevel(9);
    w.ui->SetUIState(UISTATE::MAINMENU);
    EXPECT_EQ(w.ui->uiLevel->level_Text->text, "Level 9");
    // Both fields have to be set before SetLevelEnter, which refreshes the label: it then shows
    // the chosen 3 and not the reached level 9.
    w.ui->isStageSelect = true;
    w.ui->levelSelected = 3;
    w.ui->SetLevelEnter();
    EXPECT_EQ(w.ui->uiLevel->level_Text->text, "Level 3");
    EXPECT_EQ(w.ui->uiCash->cash_Text->text, std::to_string(w.ui->Cash()));
}

TEST(Hud, TheTutorialShowsOnStageOneAndTheFirstTapEndsItASecondLater) {
    ScreensWorld w;
    w.Playing(1);
    ASSERT_TRUE(w.ui->isTutorial);
    w.hub->OnLaserOnEnemy.Raise();
    EXPECT_TRUE(w.Shown(w.ui->UITutorial));
    // At a tenth of normal speed, 1.1 real seconds are just 0.11 of game time, so the hint can go
    // in time only if its second runs on the real clock.
    Time::SetTimeScale(0.1f);
    w.Tap({270, 300});
    w.Frames(1);
    w.RealSeconds(0.9);
    EXPECT_TRUE(w.Shown(w.ui->UITutorial));
    w.RealSeconds(0.2);
    EXPECT_FALSE(w.Shown(w.ui->UITutorial));
    EXPECT_FALSE(w.ui->isTutorial);
    // Ending the hint changes the time scale as well: 0.1 before, 0.6 after.
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.6f);
    // Not again, and never on a later stage.
    w.hub->OnLaserOnEnemy.Raise();
    EXPECT_FALSE(w.Shown(w.ui->UITutorial));
    // A new world is needed for the stage check, since isTutorial is already cleared in the first
    // and would hide the hint on its own.
    ScreensWorld later;
    later.Playing(2);
    later.hub->OnLaserOnEnemy.Raise();
    EXPECT_FALSE(later.Shown(later.ui->UITutorial));
}

// The hint asks for a tap: it goes when its window closes untapped, and comes back with the
// laser on an enemy in the next window.
TEST(Hud, TheTutorialHintGoesWithItsWindow) {
    ScreensWorld w;
    w.Playing(1);
    ASSERT_TRUE(w.player);
    w.hub->OnLaserOnEnemy.Raise();
    ASSERT_TRUE(w.Shown(w.ui->UITutorial));
    // Clearing the target closes the window without a tap. The hint is gone after the next frame,
    // but isTutorial stays set, unlike after a tap, so the next laser event can show it again.
    w.player->SetMetaTarget(nullptr);
    w.Frames(1);
    EXPECT_FALSE(w.Shown(w.ui->UITutorial));
    EXPECT_TRUE(w.ui->isTutorial);
    w.hub->OnLaserOnEnemy.Raise();
    EXPECT_TRUE(w.Shown(w.ui->UITutorial));
}

// The kill counter counts the stage's kills and starts from zero with every stage.
TEST(Hud, KillCounterCountsTheStagesKills) {
    ScreensWorld w;
    w.Playing(2);
    Text* counter = w.ui->uiGameplay->killCount.Get();
    ASSERT_TRUE(counter);
    EXPECT_TRUE(counter->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(counter->text, "KILLS 0");
    // The counter goes by the event itself: the enemy passed is null and the kills still add up to
    // 3.
    for (int i = 0; i < 3; ++i) w.hub->OnEnemyKilled.Raise(nullptr);
    EXPECT_EQ(counter->text, "KILLS 3");
    w.hub->OnStageLoading.Raise(3);
    EXPECT_EQ(counter->text, "KILLS 0");
}

// The follow camera's pose over a runner at the origin heading +x: 12 behind and 3 on, 5 up,
// 13 degrees down.
Camera* FollowCamera() {
    // Without a main camera the result is null, so callers assert it before use.
    Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    Transform& t = cam->GetTransform();
    t.SetPosition({-9, 5, 0});
    // The target lies one unit along the view: cos 13 degrees is about 0.974 and sin 13 about
    // 0.225, so the camera at (-9, 5, 0) looks at about (-8.03, 4.78, 0).
    t.LookAt({-9 + std::cos(glm::radians(13.0f)), 5 - std::sin(glm::radians(13.0f)), 0});
    return cam;
}

// A head shot's burst sits in a band of the screen the runner is not in: on the ground, on a
// rooftop and mid-leap, the runner (feet to head) and the burst do not overlap.
TEST(Hud, HeadShotBurstKeepsClearOfTheRunner) {
    ScreensWorld w;
    w.Playing(2);
    Camera* cam = FollowCamera();
    ASSERT_TRUE(cam && w.player);
    UIVFX* vfx = w.ui->uiVFX.Get();
    ASSERT_TRUE(vfx && vfx->burst);
    RectTransform* burst = vfx->burst.Get();
    const Canvas* canvas = burst->GetSceneObject().GetComponentInParent<Canvas>();
    ASSERT_TRUE(canvas);
    // WorldToScreenPoint gives screen pixels and the anchored position canvas units, so pixels are
    // divided by this factor before the two are compared.
    const float scale = canvas->ScaleFactor();
    std::vector<float> placed;
    for (float height : {0.0f, 2.5f, 5.0f}) {
        SCOPED_TRACE(height);
        w.player->GetTransform().SetPosition({0, height, 0});
        w.ui->UIEffect(true);
        w.Frames(2);
        ASSERT_TRUE(vfx->uiVFX[5]->ActiveSelf());
        const float feet = cam->WorldToScreenPoint({0, height, 0}).y / scale;
        // The runner is taken as 1.8 units tall, and y grows upwards, so the head must come out
        // above the feet.
        const float head = cam->WorldToScreenPoint({0, height + 1.8f, 0}).y / scale;
        ASSERT_GT(head, feet);
        ASSERT_LT(feet, canvas->Size().y) << "the runner is on screen";
        const float centre = burst->AnchoredPosition().y, half = burst->SizeDelta().y / 2;
        // Clear means wholly above the head or wholly below the feet. The two checks that follow
        // keep a burst from passing by leaving the canvas.
        EXPECT_TRUE(centre - half >= head || centre + half <= feet)
            << "burst " << centre - half << ".." << centre + half << ", runner " << feet << ".." << head;
        EXPECT_LE(centre + half, canvas->Size().y);
        EXPECT_GE(centre - half, 0);
        placed.push_back(centre);
        // Longer than one effect lasts, so the next height starts with this burst finished.
        w.RealSeconds(1);
    }
    // Compares the pose on the ground with the one at height 5: a burst fixed in one place might
    // clear the runner in both but fails here.
    EXPECT_NE(placed.front(), placed.back()) << "the burst moves with the runner";
}

// A kill far off is marked where the enemy fell, for a moment; a near one needs no mark.
TEST(Hud, AFarKillIsMarkedWhereTheEnemyFell) {
    ScreensWorld w;
    w.Playing(2);
    Camera* cam = FollowCamera();
    ASSERT_TRUE(cam && w.player);
    UIVFX* vfx = w.ui->uiVFX.Get();
    ASSERT_TRUE(vfx && vfx->killMark);
    RectTransform* mark = vfx->killMark.Get();
    const float scale = mark->GetSceneObject().GetComponentInParent<Canvas>()->ScaleFactor();
    w.player->GetTransform().SetPosition({0, 0, 0});
    Enemy* near = w.Create("Near")->AddComponent<Enemy>();
    Enemy* far = w.Create("Far")->AddComponent<Enemy>();
    // The runner stands at the origin, so the two fall 6 and about 30 units away, one on either
    // side of the distance from which a mark is wanted. The z of 2 puts the far one off the middle
    // of the view, so the mark's x is tested too.
    near->GetTransform().SetPosition({6, 0, 0});
    far->GetTransform().SetPosition({30, 0, 2});
    w.hub->OnEnemyKilled.Raise(near);
    w.Frames(1);
    EXPECT_FALSE(mark->GetSceneObject().ActiveSelf());
    w.hub->OnEnemyKilled.Raise(far);
    w.Frames(1);
    ASSERT_TRUE(mark->GetSceneObject().ActiveSelf());
    // The mark belongs one unit above the enemy's position. Here the anchored position is
    // multiplied up to pixels, the reverse of the division in the burst test, and may be off by
    // one pixel.
    const Vec3 at = cam->WorldToScreenPoint({30, 1, 2});
    EXPECT_NEAR(mark->AnchoredPosition().x * scale, at.x, 1);
    EXPECT_NEAR(mark->AnchoredPosition().y * scale, at.y, 1);
    w.RealSeconds(1);
    EXPECT_FALSE(mark->GetSceneObject().ActiveSelf());
}

TEST(StageSelect, TwentyButtonsOnPagesOfNineNineAndTwoOnlyTheFirstUnlocked) {
    ScreensWorld w;
    UIStageSelect& select = *w.ui->uiStageSelect;
    ASSERT_EQ(select.panelStage.size(), 3u);
    EXPECT_EQ(select.panelStage[0]->ChildCount(), 9);
    EXPECT_EQ(select.panelStage[1]->ChildCount(), 9);
    EXPECT_EQ(select.panelStage[2]->ChildCount(), 2);
    for (int i = 0; i < UIManager::TOTAL_STAGE; ++i) {
        // Index i holds stage i + 1, so with 9 + 9 + 2 buttons index 19 is stage 20.
        StageButton* b = w.ui->stageBtn[i].Get();
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->level, i + 1);
        EXPECT_EQ(b->levelText->text, std::to_string(i + 1));
        EXPECT_EQ(b->unlocked->Interactable(), i == 0);
    }
}

TEST(StageSelect, LayoutUnlocksTheReachedStagesAndSelectsTheCurrentOne) {
    // Level 25 lies past the last stage, so the selection stops at 20 and the whole grid is
    // unlocked.
    struct Case {
        int level;
        int selected;
    } cases[] = {{1, 1}, {7, 7}, {25, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ScreensWorld w;
        w.ui->SetLevel(c.level);
        w.ui->SetUIState(UISTATE::STAGESELECT);
        EXPECT_TRUE(w.Shown(w.ui->UIStageSelect));
        EXPECT_EQ(w.ui->levelSelected, c.selected);
        for (int i = 0; i < UIManager::TOTAL_STAGE; ++i) {
            StageButton& b = *w.ui->stageBtn[i];
            const int stage = i + 1;
            EXPECT_EQ(b.unlocked->Interactable(), stage <= c.selected) << stage;
            EXPECT_EQ(b.locked->ActiveSelf(), stage > c.selected) << stage;
            EXPECT_EQ(b.selectPanel->ActiveSelf(), stage == c.selected) << stage;
            if (stage <= c.selected) {
                // With level 7, stage 7 reads Uncleared and 1 to 6 read Cleared. With level 25 no
                // button carries that number, so stage 20 reads Cleared although it is the one
                // selected.
                EXPECT_EQ(b.statusText->text, stage == c.level ? "Uncleared" : "Cleared") << stage;
            }
        }
        EXPECT_EQ(w.ui->stageBtn[c.selected - 1]->levelText->color, w.ui->stageBtn[c.selected - 1]->colorChange[1]);
    }
}

// A locked stage shows its number over the lock cover, the padlock beside it and not on it.
TEST(StageSelect, ALockedStageShowsItsNumberBesideThePadlock) {
    ScreensWorld w;
    w.ui->SetLevel(1);
    w.ui->SetUIState(UISTATE::STAGESELECT);
    w.Frames(1);
    for (int stage : {2, 9}) {
        SCOPED_TRACE(stage);
        StageButton& b = *w.ui->stageBtn[stage - 1];
        ASSERT_TRUE(b.locked->ActiveSelf());
        Text* number = b.levelText.Get();
        ASSERT_TRUE(number);
        EXPECT_EQ(number->text, std::to_string(stage));
        // Later siblings are drawn over earlier ones, so the number needs the higher index to stay
        // visible on the cover.
        EXPECT_GT(number->GetTransform().GetSiblingIndex(), b.locked->GetTransform().GetSiblingIndex())
            << "drawn after the cover";
        Transform* lockT = b.locked->GetTransform().Find("Lock");
        ASSERT_TRUE(lockT);
        const Rect lock = lockT->GetSceneObject().GetComponent<RectTransform>()->ScreenRect();
        const auto* rect = number->GetSceneObject().GetComponent<RectTransform>();
        const Canvas* canvas = number->GetSceneObject().GetComponentInParent<Canvas>();
        ASSERT_TRUE(rect && canvas);
        const Mat4 toScreen = rect->LocalToScreen();
        const TextLayout& layout = number->Layout(canvas->ScaleFactor());
        // Without glyphs the loop below would pass with nothing checked.
        ASSERT_FALSE(layout.glyphs.empty());
        // Goes by the drawn digits, as the text's rectangle may be wider than they are and reach
        // over the padlock.
        for (const auto& g : layout.glyphs) {
            // Two opposite corners give a glyph's extent on screen, and min and max keep its sides
            // in order if the transform mirrors them. Comparing x alone is enough: a digit must
            // lie fully to the left or right of the padlock.
            const Vec4 lo = toScreen * Vec4(g.quad.x, g.quad.y, 0, 1);
            const Vec4 hi = toScreen * Vec4(g.quad.XMax(), g.quad.YMax(), 0, 1);
            const float x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x);
            EXPECT_TRUE(x0 >= lock.XMax() || x1 <= lock.x) << "a digit lies on the padlock";
        }
    }
}

TEST(StageSelect, ChoosingAStageAndPlayingStartsItAndRecordsItAsLatest) {
    ScreensWorld w;
    w.InitScreens();
    // Level 7 unlocks stage 3 and makes stage 7, at index 6, the first selection, so the press on
    // index 2 has to move it.
    w.ui->SetLevel(7);
    w.ui->SetUIState(UISTATE::STAGESELECT);
    w.Frames(1);  // the buttons bind their clicks
    w.ui->stageBtn[2]->unlocked->Press();
    EXPECT_EQ(w.ui->levelSelected, 3);
    EXPECT_TRUE(w.ui->stageBtn[2]->selectPanel->ActiveSelf());
    EXPECT_FALSE(w.ui->stageBtn[6]->selectPanel->ActiveSelf());
    w.ui->uiStageSelect->PlayGame();
    EXPECT_TRUE(w.ui->isStageSelect);
    EXPECT_EQ(w.ui->latestLevel, 3);
    EXPECT_TRUE(w.Shown(w.ui->transition));
    EXPECT_FALSE(w.Shown(w.ui->UIStageSelect));
}

TEST(Loader, AMissingScreenTemplateIsLoggedAndTheOtherScreensStillCome) {
    // An asset root whose screen folder lacks the pause dialog.
    testing_support::TempDir root;
    const std::filesystem::path repo = SLOWFIRE_SOURCE_ASSETS;
    // Works on a copy, so removing the dialog's template leaves the source assets as they are.
    for (const char* sub : {"Resources/Prefabs/UI", "Resources/Sprites", "Resources/Fonts"}) {
        std::filesystem::create_directories(root.Path() / sub);
        std::filesystem::copy(repo / sub, root.Path() / sub, std::filesystem::copy_options::recursive);
    }
    std::filesystem::remove(root.Path() / "Resources/Prefabs/UI/UIPause.json");
    std::vector<std::string> errors;
    Log::Sink previous = Log::SetSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error) errors.push_back(text);
    });
    {
        // The world has a block of its own, so it is gone before the sink is put back and what it
        // logs up to its end is still caught.
        ScreensWorld w(root.Path());
        ASSERT_TRUE(w.preloaded());
        EXPECT_FALSE(w.ui->UIPause);
        EXPECT_TRUE(w.ui->UIFade);
        w.InitScreens();
        w.ui->LoadingComplete();
        w.RealSeconds(0.6);
        EXPECT_EQ(w.ui->currState, UISTATE::MAINMENU);
        w.ui->SetUIState(UISTATE::PAUSE);  // a state whose screen is missing switches all the same
        EXPECT_EQ(w.ui->currState, UISTATE::PAUSE);
    }
    // The sink writes into errors by reference, so it has to be replaced before that vector goes
    // out of scope.
    Log::SetSink(previous);
    EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                           [](const std::string& e) { return e.find("Prefabs/UI/UIPause") != std::string::npos; }),
              errors.end());
}

}  // namespace

// An overlay flashes in and fades out over its real-time span, also in slow motion.
TEST(Hud, HitOverlayFlashesInAndFadesOut) {
    struct Case {
        // The curve is 0 up to the start, 1 when the flash is fully in, and 0 again from the end
        // of the span on. NaN gives 0 as well, so a time that is not a number draws nothing.
        float t, strength;
    } cases[] = {{-1, 0}, {0, 0}, {UIVFX::FLASH_IN_SECONDS, 1}, {UIVFX::EFFECT_SECONDS, 0}, {5, 0}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_NEAR(UIVFX::OverlayStrength(c.t), c.strength, 1e-5f) << c.t;
    // Samples the fade in steps of 0.1 and requires that it does not rise; the last pair may reach
    // past the end, where the strength is 0.
    for (float t = UIVFX::FLASH_IN_SECONDS; t < UIVFX::EFFECT_SECONDS; t += 0.1f)
        EXPECT_GE(UIVFX::OverlayStrength(t), UIVFX::OverlayStrength(t + 0.1f));

    ScreensWorld w;
    w.Playing(2);
    w.ui->SetUseSkin(SKIN::Gun);
    Time::SetTimeScale(0.3f);
    w.ui->UIEffect(true);
    UIVFX& vfx = *w.ui->uiVFX;
    const double start = Time::RealTime();
    // Both start on the failing side of their checks, so the test fails if the overlay does not
    // appear, or if it has no frame on view after 0.75 seconds.
    float most = 0, late = 1;
    while (Time::RealTime() - start < 2) {
        w.Frames(1);
        SceneObject* head = vfx.uiVFX[5].Get();
        ASSERT_TRUE(head);
        if (!head->ActiveSelf()) continue;
        CanvasGroup* g = head->GetComponent<CanvasGroup>();
        ASSERT_TRUE(g);
        // An overlay that took raycasts would swallow taps meant for what lies below it.
        EXPECT_FALSE(g->blocksRaycasts);
        most = std::max(most, g->GetAlpha());
        if (Time::RealTime() - start > 0.75) late = std::min(late, g->GetAlpha());
    }
    EXPECT_GT(most, 0.9f);
    EXPECT_LT(late, 0.1f);
    // The scale is set on Time and not on the world, so it is put back to normal for what runs
    // next.
    Time::SetTimeScale(1);
}
