// The screen state machine, its transitions and clocks, the back key, the application pause
// and the two dialogs, over the real screen templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/animation/Animator.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/ScreensWorld.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

// The screen list holds the addresses of the manager's own references, so comparing a pointer with
// &ui->UIVFX picks out one member whatever object it refers to.
TEST(Screens, PreloadCreatesEveryScreenInTheTablesOrder) {
    ScreensWorld w;
    // The ScreensWorld constructor gives up waiting for Preload after 2000 frames without
    // reporting it. Stopping here keeps the loop below from following references that were never
    // set.
    ASSERT_TRUE(w.preloaded());
    UIManager* ui = w.ui;
    for (const Ref<SceneObject>* s :
         {&ui->UIMainMenu, &ui->UISetting, &ui->UIStageSelect, &ui->UITutorial, &ui->UIGameplay, &ui->UIRaycast,
          &ui->transition, &ui->UIPause, &ui->UIWin, &ui->UILeaveConfirm, &ui->UILose, &ui->UIShop, &ui->UICash,
          &ui->UILevel, &ui->UIVFX, &ui->UIInGameShop, &ui->UIFade}) {
        ASSERT_TRUE(*s);
        // Sibling indices are counted per parent, so the drawing order checked below means
        // something only if every screen hangs directly under the canvas.
        EXPECT_EQ((*s)->GetTransform().Parent(), &w.canvasObj->GetTransform());
        EXPECT_EQ((*s)->ActiveSelf(), s == &ui->UIVFX) << (*s)->Name();  // only the effects layer stays up
    }
    // The menu is drawn behind everything, the loading screen next; later screens in front.
    EXPECT_EQ(ui->UIMainMenu->GetTransform().GetSiblingIndex(), 0);
    EXPECT_EQ(ui->UILoading->GetTransform().GetSiblingIndex(), 1);
    EXPECT_LT(ui->UIGameplay->GetTransform().GetSiblingIndex(), ui->UIPause->GetTransform().GetSiblingIndex());
    EXPECT_EQ(ui->UIFade->GetTransform().GetSiblingIndex(), w.canvasObj->GetTransform().ChildCount() - 1);
    EXPECT_TRUE(ui->uiGameplay && ui->uiPause && ui->uiLeaveConfirm && ui->uiFade && ui->uiTransition && ui->uiCash &&
                ui->uiLevel && ui->uiVFX && ui->uiWin && ui->uiLose && ui->uiStageSelect);
}

// While a start-up step takes long (the content preloads between the screens and UIInit take
// over a second), the bar keeps moving: it never goes back and never stands still for more
// than a fifth of a second before it is full.
TEST(Screens, LoadingBarFillsOnThroughALongStep) {
    ScreensWorld w;
    UILoading* loading = w.ui->uiLoading.Get();
    ASSERT_TRUE(loading && loading->loading_fill);
    Image* fill = loading->loading_fill.Get();
    float last = fill->FillAmount(), stillFor = 0, longestStill = 0;
    // Each pass runs one frame and counts it as a thirtieth of a second, so 1.5 s is about 45
    // frames. The counters live outside the lambda, so a standstill that spans the two calls is
    // measured as one.
    const auto sample = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            w.Frames(1);
            const float now = fill->FillAmount();
            EXPECT_GE(now, last) << "the bar never goes back";
            // A gain under 0.002 in a frame counts as standing still, which is anything slower
            // than about 0.06 per second. A full bar resets the count, because it has nowhere left
            // to go. The limit of 0.2 s therefore allows about six still frames in a row.
            stillFor = now - last < 0.002f && now < 1 ? stillFor + 1.0f / 30 : 0;
            longestStill = std::max(longestStill, stillFor);
            last = now;
        }
    };
    sample(1.5);  // the content preloads
    // Preload's last step is 0.5 and UIInit has not run yet, so a value above 0.55 shows the bar
    // creeping on by itself. It must still stay short of 0.8, the next step.
    const float beforeInit = fill->FillAmount();
    EXPECT_GT(beforeInit, 0.55f);
    EXPECT_LT(beforeInit, 0.8f);
    w.ui->UIInit();
    sample(1.0);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
    EXPECT_LE(longestStill, 0.2f);
}

TEST(Screens, LoadingBarStepsThroughItsValuesInOrderAndTheLabelCycles) {
    ScreensWorld w;
    UILoading* loading = w.ui->uiLoading.Get();
    ASSERT_TRUE(loading);
    // These two entries are what Preload leaves behind, and preloaded() waits for exactly this
    // count. UIInit then appends 0.8 and 1.0 without touching the earlier ones.
    EXPECT_EQ(loading->barSteps, (std::vector<float>{0.2f, 0.5f}));
    w.ui->UIInit();
    EXPECT_EQ(loading->barSteps, (std::vector<float>{0.2f, 0.5f, 0.8f, 1.0f}));
    w.RealSeconds(0.6);
    EXPECT_FLOAT_EQ(loading->loading_fill->FillAmount(), 1.0f);
    // The label changes every half second: "Loading", ".", "..", "...", and again.
    std::vector<std::string> seen;
    // Five samples over a cycle of four labels make the last one wrap round to the first label
    // seen.
    for (int i = 0; i < 5; ++i) {
        w.GameSeconds(0.5);
        seen.push_back(loading->text_Loading->text);
    }
    const std::vector<std::string> cycle{"Loading", "Loading.", "Loading..", "Loading..."};
    // Sampling can begin anywhere in the cycle, so the first label seen fixes the offset. If it is
    // "Loading..", the offset is 2 and the third sample must be cycle[(2 + 2) % 4], which is
    // "Loading" again.
    const auto first = std::find(cycle.begin(), cycle.end(), seen[0]);
    ASSERT_NE(first, cycle.end());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], cycle[(static_cast<size_t>(first - cycle.begin()) + i) % cycle.size()]);
}

TEST(Screens, LoadingEndsInTheMainMenuHalfASecondOfRealTimeLater) {
    ScreensWorld w;
    // The input blocker goes up in the same call, while the state changes only later. The two
    // waits below add up to 0.55 s and so bracket the half second from both sides.
    w.ui->LoadingComplete();
    EXPECT_TRUE(w.Shown(w.ui->UIRaycast));
    w.RealSeconds(0.45);
    EXPECT_EQ(w.ui->currState, UISTATE::LOADING);
    w.RealSeconds(0.1);
    EXPECT_EQ(w.ui->currState, UISTATE::MAINMENU);
    EXPECT_FALSE(w.Shown(w.ui->UILoading));
    EXPECT_FALSE(w.Shown(w.ui->UIRaycast));
    EXPECT_TRUE(w.Shown(w.ui->UIMainMenu) && w.Shown(w.ui->UICash) && w.Shown(w.ui->UILevel));
}

TEST(Screens, ATransitionAskedForWhileOneRunsIsDroppedAndSoIsTheBackKey) {
    ScreensWorld w;
    w.ui->SetUIState(UISTATE::MAINMENU);
    SceneObject* menu = w.ui->UIMainMenu.Get();
    Animator* anim = menu->GetComponent<Animator>();
    // Counted after the menu has been entered, so that only changes caused by the transitions
    // below add to it.
    const size_t entries = w.ui->stateLog.size();
    // The two requests name different target states, so the final state tells which of them was
    // carried out: the first one wins and the later one does not replace it.
    w.ui->UITransition(anim, "Exit", menu, UISTATE::GAMEPLAY, 0.5f);
    w.ui->UITransition(anim, "Exit", menu, UISTATE::LEAVECONFIRM, 0.5f);  // a double tap
    w.Back();
    w.RealSeconds(0.6);
    EXPECT_EQ(w.ui->currState, UISTATE::GAMEPLAY);
    ASSERT_EQ(w.ui->stateLog.size(), entries + 1);
    EXPECT_EQ(w.ui->stateLog.back().state, UISTATE::GAMEPLAY);
}

TEST(Screens, PauseShowsTheDialogHalfASecondOfRealTimeLaterWithTimeStopped) {
    ScreensWorld w;
    w.Playing(2);
    // A scale other than the usual 1 shows that Pause stores the scale that was running, 0.3 here,
    // before it sets the scale to zero.
    Time::SetTimeScale(0.3f);
    w.Frames(1);
    w.ui->uiGameplay->Pause();
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_FLOAT_EQ(w.ui->saveTime, 0.3f);
    EXPECT_TRUE(w.ui->IsPaused());
    // With the time scale at zero a delay counted in game time would never run out, so the
    // dialog's delay has to be measured in real time.
    w.RealSeconds(0.45);
    EXPECT_FALSE(w.Shown(w.ui->UIPause));
    w.RealSeconds(0.1);
    EXPECT_TRUE(w.Shown(w.ui->UIPause));
    EXPECT_FALSE(w.Shown(w.ui->UIGameplay));
    EXPECT_EQ(w.ui->currState, UISTATE::PAUSE);
    EXPECT_TRUE(w.ui->bannerShown);
}

TEST(Screens, AfterPauseNoTheStageRunsAtOnceButShotsWaitHalfASecond) {
    ScreensWorld w;
    w.Playing(3);
    w.ui->uiGameplay->Pause();
    w.RealSeconds(0.6);
    ASSERT_EQ(w.ui->currState, UISTATE::PAUSE);
    // Two things come back at different moments: the time scale and the paused flag at once,
    // IsGameplay only when the dialog's exit has finished. Code that must wait for the exit has to
    // ask IsGameplay, not IsPaused.
    w.ui->uiPause->no->Press();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(w.ui->IsPaused());
    w.RealSeconds(0.45);
    EXPECT_FALSE(w.ui->IsGameplay());  // Player::Shoot refuses while this is clear
    w.RealSeconds(0.1);
    EXPECT_TRUE(w.ui->IsGameplay());
    EXPECT_EQ(w.ui->currState, UISTATE::GAMEPLAY);
    EXPECT_TRUE(w.Shown(w.ui->UIGameplay));
}

TEST(Screens, AStageThatEndsDuringTheResumeEndsOnceUnderItsEndScreen) {
    // The stage runs again at once after the pause dialog's no; it ends 0.2 s later, while the
    // dialog's exit animation still has 0.3 s to go.
    struct Case {
        bool won;
        UISTATE state;
        // The level expected afterwards: both cases start at 4, a win raises it to 5 and a loss
        // leaves it alone.
        int level;
    } cases[] = {{true, UISTATE::WIN, 5}, {false, UISTATE::LOSE, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.won ? "won" : "lost");
        ScreensWorld w;
        w.Playing(4);
        w.ui->uiGameplay->Pause();
        w.RealSeconds(0.6);
        ASSERT_EQ(w.ui->currState, UISTATE::PAUSE);
        w.ui->uiPause->no->Press();
        w.RealSeconds(0.2);
        if (c.won)
            w.ui->WinGame();
        else
            w.ui->LoseGame();
        // This outlasts the 0.3 s left of the exit animation, so a change to GAMEPLAY still
        // pending from the dialog would have had its chance to replace the end screen.
        w.RealSeconds(0.6);
        EXPECT_EQ(w.ui->currState, c.state);
        EXPECT_EQ(w.ui->Level(), c.level);
        EXPECT_TRUE(w.Shown(c.won ? w.ui->UIWin : w.ui->UILose));
        EXPECT_FALSE(w.Shown(w.ui->UIGameplay));
        EXPECT_FALSE(w.Shown(w.ui->UIPause));
        EXPECT_FALSE(w.ui->IsGameplay());
        EXPECT_FALSE(w.Shown(w.ui->UIRaycast));
        int ends = 0;
        // The comparison adds 1 for each matching log entry. Looking at the final state alone
        // would not reveal an end screen entered twice, which could also raise the level twice.
        for (const auto& e : w.ui->stateLog) ends += e.state == c.state;
        EXPECT_EQ(ends, 1);
        // The back key claims or takes the plain payout, as on any end screen.
        w.Back();
        w.Frames(1);
        Button* choice = c.won ? w.ui->uiWin->claim.Get() : w.ui->uiLose->nothanks.Get();
        // The back key leaves no other trace here: a button that no longer takes presses shows
        // that its choice was made.
        EXPECT_FALSE(choice->Interactable());
    }
}

TEST(Screens, BackKeyOnStageOneDoesNothingButTheApplicationPauseStillPauses) {
    ScreensWorld w;
    w.Playing(1);
    EXPECT_FALSE(w.ui->uiGameplay->pause->GetSceneObject().ActiveSelf());  // no pause button on stage 1
    w.Back();
    w.Frames(2);
    EXPECT_FALSE(w.Shown(w.ui->UIRaycast));
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // Time stops and the blocker goes up as soon as the application is paused, while the pause
    // dialog itself is looked for only after the application has resumed.
    w.GetEngine().SetApplicationPaused(true);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(w.Shown(w.ui->UIRaycast));
    w.GetEngine().SetApplicationPaused(false);
    w.RealSeconds(0.6);
    EXPECT_EQ(w.ui->currState, UISTATE::PAUSE);
}

// The background save is still being written when the game goes to the background; the pause
// waits for it, since a phone may end the app at any moment afterwards.
TEST(Screens, TheApplicationPauseWaitsForThePendingSave) {
    ScreensWorld w;
    w.Playing(2);
    // Atomic because the writer may run on another thread than the test.
    std::atomic<int> written{0};
    // The delay keeps the write unfinished long enough to be seen as pending. The count rises only
    // after the file is written, so a count of 1 means the data has reached the disk.
    w.GetEngine().GetPrefs().SetWriter([&](const std::filesystem::path& file, const std::string& text) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const bool ok = Prefs::WriteFileAtomically(file, text);
        ++written;
        return ok;
    });
    w.ui->Data().cash = 777;
    w.ui->Data().Save();
    // Still zero, so Save has returned without waiting for the slow writer. Only the application
    // pause below waits.
    EXPECT_EQ(written.load(), 0);
    w.GetEngine().SetApplicationPaused(true);
    EXPECT_EQ(written.load(), 1);
    // A separate Prefs built from the same file checks what was written there instead of what the
    // engine's own object holds in memory.
    Prefs reread(w.GetEngine().GetPrefs().File());
    const nlohmann::json record = nlohmann::json::parse(reread.GetString(UserData::KEY), nullptr, false);
    EXPECT_EQ(record.value("cash", 0), 777) << reread.GetString(UserData::KEY);
}

TEST(Screens, BackKeyPausesLaterStagesUnlessTheStageIsEnding) {
    struct Case {
        bool cantPause;
        UISTATE after;
    } cases[] = {{false, UISTATE::PAUSE}, {true, UISTATE::GAMEPLAY}};
    for (const Case& c : cases) {
        ScreensWorld w;
        w.Playing(4);
        // Set once the stage is running, so the flag affects only the back key and not the way
        // into the stage.
        w.state->cantPause = c.cantPause;
        w.Back();
        w.Frames(1);
        w.RealSeconds(0.6);
        EXPECT_EQ(w.ui->currState, c.after) << c.cantPause;
    }
}

TEST(Screens, BackKeyPerState) {
    // From the main menu: leave-confirm; there the back key is its no; settings go back at once.
    ScreensWorld w;
    w.InitScreens();
    w.ui->SetUIState(UISTATE::MAINMENU);
    w.Back();
    w.Frames(1);
    w.RealSeconds(0.6);
    EXPECT_EQ(w.ui->currState, UISTATE::LEAVECONFIRM);
    EXPECT_FALSE(w.Shown(w.ui->UICash));
    EXPECT_FALSE(w.Shown(w.ui->UILevel));
    w.Back();
    w.Frames(1);
    w.RealSeconds(0.6);
    EXPECT_EQ(w.ui->currState, UISTATE::MAINMENU);
    // Returning to the menu without a quit request shows that the key acted as the dialog's no and
    // not as its yes.
    EXPECT_FALSE(w.GetEngine().QuitRequested());
    w.ui->SetUIState(UISTATE::SETTING);
    // One frame is enough here, whereas the steps above wait 0.6 s for a transition to finish.
    w.Back();
    w.Frames(1);
    EXPECT_EQ(w.ui->currState, UISTATE::MAINMENU);
    // Nothing in LOADING.
    ScreensWorld loading;
    loading.Back();
    loading.Frames(1);
    EXPECT_EQ(loading.ui->currState, UISTATE::LOADING);
    // A transition would have raised the blocker, so this also rules out one that has started but
    // not yet changed the state.
    EXPECT_FALSE(loading.Shown(loading.ui->UIRaycast));
}

TEST(Screens, LeaveConfirmYesEndsTheApplicationWithoutWritingTheRecord) {
    ScreensWorld w;
    w.InitScreens();
    w.ui->SetUIState(UISTATE::LEAVECONFIRM);
    w.ui->SetCash(77);
    // Read after SetCash, so that whatever the setter itself saves is already included and only a
    // change made by the yes button can make the strings differ.
    const std::string saved = w.GetEngine().GetPrefs().GetString(UserData::KEY, "");
    w.ui->uiLeaveConfirm->yes->Press();
    EXPECT_TRUE(w.GetEngine().QuitRequested());
    EXPECT_EQ(w.GetEngine().GetPrefs().GetString(UserData::KEY, ""), saved);
}

TEST(Screens, BannerAndVideoFollowTheState) {
    struct Case {
        UISTATE state;
        bool banner, video;
    } cases[] = {{UISTATE::MAINMENU, true, true}, {UISTATE::GAMEPLAY, false, false},
                 {UISTATE::LOSE, true, false},    {UISTATE::LEAVECONFIRM, true, false},
                 {UISTATE::SHOP, false, false},   {UISTATE::PAUSE, true, false},
                 {UISTATE::SETTING, true, false}, {UISTATE::STAGESELECT, false, false}};
    // One world serves all the cases, so each state is entered from the one before it. Banner and
    // video must therefore be switched off as well as on: entering GAMEPLAY has to clear what
    // MAINMENU showed.
    ScreensWorld w;
    for (const Case& c : cases) {
        w.ui->SetUIState(c.state);
        EXPECT_EQ(w.ui->bannerShown, c.banner) << UIStateName(c.state);
        EXPECT_EQ(w.ui->cpVideoShown, c.video) << UIStateName(c.state);
        EXPECT_EQ(w.ui->currState, c.state);
    }
}

TEST(Screens, EnteringGameplayWhileWonShowsTheWinScreenAndReadsGameplay) {
    ScreensWorld w;
    w.ui->SetLevel(5);
    // The won flag, not the requested state, decides which screen appears. The state still reads
    // GAMEPLAY, yet the win takes full effect and raises the level from 5 to 6.
    w.ui->isWin = true;
    w.ui->SetUIState(UISTATE::GAMEPLAY);
    EXPECT_EQ(w.ui->currState, UISTATE::GAMEPLAY);
    EXPECT_TRUE(w.Shown(w.ui->UIWin));
    EXPECT_EQ(w.ui->Level(), 6);
}

TEST(Screens, PauseYesFadesToTheMenuWithTheSavedLevelRebuiltAndOneFadeOnly) {
    ScreensWorld w;
    w.Playing(2);
    w.ui->isStageSelect = true;
    // Earnings of the running stage that have not been paid out. Leaving through the pause dialog
    // must not credit them, so the cash is compared with its value from before the pause.
    w.ui->tempCash = 15;
    const int cash = w.ui->Cash();
    w.ui->uiGameplay->Pause();
    w.RealSeconds(0.6);
    w.ui->uiPause->yes->Press();
    w.ui->uiPause->yes->Press();  // a second tap starts no second fade
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(w.ui->isStageSelect);
    EXPECT_TRUE(w.Shown(w.ui->UIFade));
    // The frame limit turns a fade that never ends into a failed check below instead of a test
    // that hangs.
    for (int i = 0; i < 600 && w.Shown(w.ui->UIFade); ++i) w.Frames(1);
    EXPECT_EQ(w.ui->currState, UISTATE::MAINMENU);
    EXPECT_FALSE(w.Shown(w.ui->UIRaycast));
    EXPECT_EQ(w.ui->Level(), 2);
    EXPECT_EQ(w.ui->Cash(), cash);
    int menus = 0;
    for (const auto& e : w.ui->stateLog) menus += e.state == UISTATE::MAINMENU;
    EXPECT_EQ(menus, 2);  // Playing's own, then the fade's
}

TEST(Screens, LevelSetterSavesAndKeepsTheNewestLevel) {
    ScreensWorld w;
    // The manager's own latestLevel is still 0 and 3 >= 0, so the record's newest level becomes 3.
    w.ui->SetLevel(3);
    EXPECT_EQ(w.ui->LatestLevel(), 3);
    w.ui->latestLevel = 5;  // a stage select start of stage 5
    // Now 4 is below the manager's 5, so the level is set but the record's newest level stays at
    // 3. Setting 6 below passes the 5 and raises it again.
    w.ui->SetLevel(4);
    EXPECT_EQ(w.ui->Level(), 4);
    EXPECT_EQ(w.ui->LatestLevel(), 3);
    w.ui->SetLevel(6);
    EXPECT_EQ(w.ui->LatestLevel(), 6);
    const UserData stored = UserData::Load();
    EXPECT_EQ(stored.level, 6);
    EXPECT_EQ(stored.latestLevel, 6);
}

}  // namespace
