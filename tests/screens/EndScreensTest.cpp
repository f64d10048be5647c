/*
 * Checks what the win and lose screens pay and offer: gems credited in steps, a multiplied payout
 * or level skip for a watched video, the fade back to the menu and the interstitial between
 * stages. The usual test builds an EndWorld, opens an end screen with Ended, presses a button,
 * closes the ad if one is up and lets UntilMenu run the fade before reading the balance. An ad's
 * outcome reaches the game in two steps, Settle and then a frame, so checks on a closed ad's
 * effects follow both. Offer state carries over between end screens of one world.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ScreensWorld.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/sdk/HouseAds.h"
#include "platform/sdk/WallClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/UICash.h"
#include "screens/UILevel.h"
#include "services/AdsManager.h"
#include "services/HouseAdsScreen.h"
#include "services/SDKController.h"

using platform::AudioSystem;
using platform::Button;
using platform::HouseAdKind;
using platform::Time;
using testing_support::ScreensWorld;

namespace {

// The screens with the services of the start scene: the advertising controller with house ads
// that load at once (or never, with fill 0) and the real ad screen under the canvas.
struct EndWorld : ScreensWorld {
    // A fill of 1 gives the screens an ad to offer, 0 gives none; failToShow lets a video load and
    // open but then fail. The settings go in before InitScreens and the first frame, so they are
    // in place when the screens first run.
    explicit EndWorld(float fill = 1.0f, bool failToShow = false) {
        platform::WallClock::SetDefault(clock);
        platform::SceneObject* o = GetScene().CreateObject("SDKController");
        sdk = o->AddComponent<SDKController>();
        ads = o->AddComponent<AdsManager>();
        sdk->adsManager = platform::Ref<AdsManager>(ads);
        ads->houseLoadLatencySeconds = 0;
        ads->houseFill = fill;
        ads->houseFailToShow = failToShow;
        ads->houseScreen = "Prefabs/UI/UIHouseAd";
        ads->houseRewardedSeconds = 5;
        InitScreens();
        // One frame lets the new components run, Settle waits for the ad loads, and the second
        // frame brings the results in, so with fill 1 a test starts with its ads ready.
        Frames(1);
        Settle();
        Frames(1);
    }
    // Takes this world's clock out of the global default, so a later test does not run on it.
    ~EndWorld() { platform::WallClock::SetDefault(nullptr); }

    // Waits for the ad service without running a frame, so callers that need the outcome handled
    // run Frames(1) next.
    void Settle() { ads->HouseAds()->WaitIdle(); }
    HouseAdsScreen* AdScreen() { return ads->houseAdsScreen.Get(); }

    // A stage just ended with these earnings, and its end screen is up.
    void Ended(bool won, int gems, int kills = 2) {
        // Passing through the menu makes the next state a fresh entry, even when the last screen
        // was the same one. The earnings are written before the end state is set because the
        // screen shows them once it is open: 10 gems read as X10.
        ui->SetUIState(UISTATE::MAINMENU);
        ui->tempCash = gems;
        ui->tempKill = kills;
        ui->SetUIState(won ? UISTATE::WIN : UISTATE::LOSE);
        Frames(1);
    }

    // Runs until the fade has brought the main menu back, closing an interstitial that comes
    // up meanwhile as soon as it can be closed.
    void UntilMenu() {
        // Three things must hold at once: the menu state, no fade and no ad on screen. The cap of
        // 600 frames ends the loop without a failure of its own, so a screen that hangs shows up
        // in the checks the caller makes afterwards.
        for (int i = 0; i < 600 && (ui->currState != UISTATE::MAINMENU || Shown(ui->UIFade) || AdScreen()->Showing());
             ++i) {
            Frames(1);
            // Only an interstitial is closed here. A rewarded video left up would keep the loop
            // waiting, so tests close it with WatchAndClose first.
            if (AdScreen()->Showing() && AdScreen()->Kind() == HouseAdKind::Interstitial &&
                AdScreen()->interstitialClose->GetSceneObject().ActiveSelf()) {
                AdScreen()->interstitialClose->Press();
                Settle();
            }
        }
    }

    // The rewarded video that is up plays for `seconds` of real time, then its close is pressed.
    void WatchAndClose(double seconds) {
        // The constructor sets the video's length to 5, so 5.1 seconds counts as watched and 2.0
        // or 1.0 as closed early.
        RealSeconds(seconds);
        // A failed ASSERT leaves just this helper, which has to return void for it; the test
        // itself runs on.
        ASSERT_TRUE(AdScreen() && AdScreen()->Showing());
        AdScreen()->rewardedClose->Press();
        Settle();
    }

    // Counts exact matches of name, parameter and value over the events held in the UI's list, so
    // a repeated event raises the number: after three win screens, Interstitial Show with IsWin 1
    // counts 3.
    int Sent(const std::string& name, const std::string& parameter, int value) const {
        int n = 0;
        for (const auto& e : ui->analytics) n += e.name == name && e.parameter == parameter && e.value == value;
        return n;
    }

    // Member initialisers run before the constructor's body, so the clock exists when the body
    // installs it.
    std::shared_ptr<platform::ManualWallClock> clock = std::make_shared<platform::ManualWallClock>(1.8e9);
    SDKController* sdk = nullptr;
    AdsManager* ads = nullptr;
};

// A missing button counts as not up, and the state of its parents is not looked at.
bool Up(const platform::Ref<Button>& b) { return b && b->GetSceneObject().ActiveSelf(); }
std::string TextOf(const platform::Ref<platform::Text>& t) { return t ? t->GetText() : "(none)"; }

TEST(EndScreens, TheWinScreenAlternatesTheMultiplierByWhatThePlayerDidLast) {
    // A plain claim (or a video not watched to its end) makes the next win offer 3X; taking a
    // multiplier makes it offer 2X. The first win after start offers 2X.
    enum Choice { PLAIN, VIDEO_WATCHED, VIDEO_CLOSED_EARLY };
    // offers3x is what the screen must show on opening, so it follows from the choice in the row
    // before: row 0 claims plainly, row 1 therefore offers 3X and pays 3 x 10 = 30 for a full
    // video, and row 2 is back to 2X. Reordering the rows changes what they expect.
    struct Step {
        Choice choice;
        bool offers3x;
        int paid;  // of 10 gems
    } steps[] = {{PLAIN, false, 10}, {VIDEO_WATCHED, true, 30}, {VIDEO_CLOSED_EARLY, false, 10},
                 {PLAIN, true, 10},  {PLAIN, true, 10},         {VIDEO_WATCHED, true, 30},
                 {PLAIN, false, 10}};
    // One world serves the whole table, because the memory of the last choice is what is tested.
    EndWorld w;
    UIWin* win = w.ui->uiWin.Get();
    ASSERT_NE(win, nullptr);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        w.Ended(true, 10);
        EXPECT_EQ(Up(win->claim2x), !s.offers3x);
        EXPECT_EQ(Up(win->claim3x), s.offers3x);
        EXPECT_EQ(TextOf(win->claim_Text), "No, Thanks");
        EXPECT_EQ(TextOf(win->cash_Text), "X10");
        EXPECT_EQ(TextOf(win->kill_Text), "X2");
        // Read after the screen has opened, so the difference taken in the menu is the payout
        // alone.
        const int before = w.ui->Cash();
        if (s.choice == PLAIN) {
            win->claim->Press();
        } else {
            (s.offers3x ? win->claim3x : win->claim2x)->Press();
            EXPECT_TRUE(AudioSystem::Paused());
            // The plain claim is locked while the video is up, so the same gems cannot be taken
            // both ways.
            EXPECT_FALSE(win->claim->Interactable());
            w.WatchAndClose(s.choice == VIDEO_WATCHED ? 5.1 : 2.0);
            w.Frames(1);
            EXPECT_FALSE(AudioSystem::Paused());
        }
        w.UntilMenu();
        EXPECT_EQ(w.ui->Cash() - before, s.paid);
        EXPECT_FALSE(w.Shown(w.ui->UIWin));
    }
}

TEST(EndScreens, WithoutAVideoTheWinScreenOffersOnlyTheClaimAndTheLoseScreenNoSkip) {
    // With fill 0 no video loads, so neither screen has one to offer and both must show the plain
    // claim with its amount.
    EndWorld w(0.0f);
    w.Ended(true, 12);
    UIWin* win = w.ui->uiWin.Get();
    EXPECT_FALSE(Up(win->claim2x));
    EXPECT_FALSE(Up(win->claim3x));
    EXPECT_FALSE(win->claim2x->Interactable());
    EXPECT_EQ(TextOf(win->claim_Text), "Claim: 12 Gems");
    // Written before the lose screen opens, so that its label can show it: 7 gives Lv 7.
    w.ui->uiLevel->Currlevel = 7;
    w.Ended(false, 12);
    UILose* lose = w.ui->uiLose.Get();
    EXPECT_FALSE(Up(lose->skipLevel));
    EXPECT_FALSE(lose->skipLevel->Interactable());
    EXPECT_EQ(TextOf(lose->noThanks_Text), "Claim: 12 Gem");
    EXPECT_EQ(TextOf(lose->levelText), "Lv 7");
}

TEST(EndScreens, SixGemsCreditTheBalanceInInstalmentsThatAddUpToTheEarnings) {
    // In these rows the first five landings pay equal shares, 1 at the least and no more than 8 on
    // a win or 5 on a loss, and the sixth settles the difference. A win of 3 pays 5 x 1 and then 3
    // - 5 = -2; a win of 100 pays 5 x 8 and then 60; a win of 40 has nothing left for the sixth.
    struct Case {
        bool won;
        int gems;
        std::vector<int> credits;  // balance changes in landing order (a landing of 0 changes nothing)
    } cases[] = {
        {true, 0, {1, 1, 1, 1, 1, -5}},   {true, 3, {1, 1, 1, 1, 1, -2}},  {true, 40, {8, 8, 8, 8, 8}},
        {true, 100, {8, 8, 8, 8, 8, 60}}, {false, 3, {1, 1, 1, 1, 1, -2}}, {false, 25, {5, 5, 5, 5, 5}},
        {false, 30, {5, 5, 5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.won ? "win " : "lose ") + std::to_string(c.gems));
        EndWorld w;
        w.ui->SetCash(50);
        w.Ended(c.won, c.gems);
        platform::SceneObject* holder = c.won ? w.ui->uiWin->gemHolder.Get() : w.ui->uiLose->gemHolder.Get();
        ASSERT_NE(holder, nullptr);
        if (c.won)
            w.ui->uiWin->claim->Press();
        else
            w.ui->uiLose->nothanks->Press();
        EXPECT_TRUE(holder->ActiveSelf());
        std::vector<int> credits;
        int cash = w.ui->Cash();
        const double start = Time::GameTime();
        // Stops just short of the 2 seconds after which the fade starts, so the six landings must
        // be done while the end screen is still the current state.
        while (Time::GameTime() - start < 1.95) {
            w.Frames(1);
            // Changes are noted per frame, so the expected lists also require the landings to fall
            // on different frames.
            if (w.ui->Cash() != cash) credits.push_back(w.ui->Cash() - cash);
            cash = w.ui->Cash();
        }
        EXPECT_EQ(credits, c.credits);
        EXPECT_EQ(w.ui->Cash(), 50 + c.gems);
        // The index counts landings, not credits: it reaches 6 even where the sixth paid 0 and the
        // list has five entries.
        EXPECT_EQ((c.won ? w.ui->uiWin->payout : w.ui->uiLose->payout).index, 6);
        EXPECT_FALSE(holder->ActiveSelf());
        EXPECT_EQ(w.ui->uiCash->cash_Text->GetText(), std::to_string(50 + c.gems));
        EXPECT_EQ(w.ui->currState, c.won ? UISTATE::WIN : UISTATE::LOSE);
        w.UntilMenu();
        // The way back to the menu must not pay a second time.
        EXPECT_EQ(w.ui->Cash(), 50 + c.gems);
    }
}

TEST(EndScreens, AScreenWithoutItsSixGemsStillPaysExactlyTheEarningsAtOnce) {
    EndWorld w;
    w.ui->SetCash(10);
    // Five images cannot carry six instalments, so the claim logs the number it found and credits
    // 10 + 33 = 43 before a frame has run.
    w.ui->uiWin->getGem.pop_back();
    w.Ended(true, 33);
    // Capture starts after the screen has opened, so the error has to come from the press.
    platform::LogCapture log;
    w.ui->uiWin->claim->Press();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "5 gem image(s)"));
    EXPECT_EQ(w.ui->Cash(), 43);
    EXPECT_FALSE(w.ui->uiWin->gemHolder->ActiveSelf());
    w.UntilMenu();
    EXPECT_EQ(w.ui->Cash(), 43);
}

TEST(EndScreens, TheFadeFollowsTwoSecondsAfterAPayoutAndHalfASecondAfterAnEmptyLoss) {
    // The fade is checked 0.1 seconds before and 0.1 after its due time: for 2.0 it must be absent
    // at 1.9 and shown at 2.1. A win waits the full two seconds even with 0 gems.
    struct Case {
        bool won;
        int gems;
        double fadeAfter;
    } cases[] = {{true, 0, 2.0}, {false, 0, 0.5}, {false, 9, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.won ? "win " : "lose ") + std::to_string(c.gems));
        EndWorld w;
        w.Ended(c.won, c.gems);
        const int cash = w.ui->Cash();
        if (c.won)
            w.ui->uiWin->claim->Press();
        else
            w.ui->uiLose->nothanks->Press();
        w.GameSeconds(c.fadeAfter - 0.1);
        EXPECT_FALSE(w.Shown(w.ui->UIFade));
        w.GameSeconds(0.2);
        EXPECT_TRUE(w.Shown(w.ui->UIFade));
        // A win leaves the lose screen's payout untouched and an empty loss does not start one, so
        // the index stays 0 in both; a loss with 9 gems runs through six landings.
        EXPECT_EQ(w.ui->uiLose->payout.index, c.won || c.gems == 0 ? 0 : 6);
        w.UntilMenu();
        EXPECT_EQ(w.ui->Cash(), cash + c.gems);
    }
}

TEST(EndScreens, AWatchedTripleOfFifteenGemsPaysFortyFiveWithTheEventsOfBoth) {
    EndWorld w;
    // Set before the screen opens, since the offer is picked on entry. Taking the triple clears it
    // again, as the last check shows.
    w.ui->uiWin->isTripleAds = true;
    w.ui->SetCash(0);
    w.Ended(true, 15);
    ASSERT_TRUE(Up(w.ui->uiWin->claim3x));
    w.ui->uiWin->claim3x->Press();
    // The click event carries the earnings as they stood, 15; the success event carries the
    // multiplied 3 x 15 = 45.
    EXPECT_EQ(w.Sent("Click3xGems", "TotalGems", 15), 1);
    w.WatchAndClose(5.1);
    EXPECT_EQ(w.ui->tempCash, 15);  // nothing before the frame handler
    w.Frames(1);
    EXPECT_EQ(w.ui->tempCash, 45);
    EXPECT_EQ(w.Sent("Success3XGems", "TotalGems", 45), 1);
    EXPECT_TRUE(w.ui->uiWin->payout.isMore);
    w.GameSeconds(1.95);
    EXPECT_EQ(w.ui->Cash(), 45);
    w.UntilMenu();
    EXPECT_EQ(w.ui->Cash(), 45);
    EXPECT_FALSE(w.ui->uiWin->isTripleAds);
}

TEST(EndScreens, AWatchedSkipRaisesTheLevelOnceAndTheFadeBuildsTheNextStage) {
    // Losing does not raise the level, so a change from 4 to 5 can come from the skip alone.
    struct Case {
        const char* name;
        double watchSeconds;
        int levelAfter;
    } cases[] = {{"watched to the end", 5.1, 5}, {"closed early", 1.0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndWorld w;
        w.ui->SetLevel(4);
        w.Ended(false, 6);
        UILose* lose = w.ui->uiLose.Get();
        ASSERT_TRUE(Up(lose->skipLevel));
        const int cash = w.ui->Cash();
        lose->skipLevel->Press();
        EXPECT_EQ(w.Sent("ClickSkipLevel", "Level", 4), 1);
        EXPECT_TRUE(AudioSystem::Paused());
        w.WatchAndClose(c.watchSeconds);
        w.Frames(1);
        EXPECT_EQ(w.ui->Level(), c.levelAfter);
        // The event carries the level that was skipped, 4, although Level() already returns 5
        // here.
        EXPECT_EQ(w.Sent("SuccessSkipLevel", "Level", 4), c.levelAfter == 5 ? 1 : 0);
        EXPECT_FALSE(AudioSystem::Paused());
        w.UntilMenu();
        EXPECT_EQ(w.ui->Level(), c.levelAfter);
        EXPECT_EQ(w.ui->levelSelected, c.levelAfter);  // the stage the fade rebuilt
        EXPECT_EQ(w.ui->Cash(), cash + 6);             // the lose screen's own gems, either way
    }
}

TEST(EndScreens, ThreeWinScreensInARowShowOneInterstitialASecondAfterTheThirdOpens) {
    EndWorld w;
    for (int screen = 1; screen <= 3; ++screen) {
        SCOPED_TRACE(screen);
        // An ad is ready from the first screen on, so it is the count of screens that holds the
        // first two back, not a missing load.
        ASSERT_TRUE(w.ads->IsLoadedInterstitial());
        w.Ended(true, 5);
        // Checks at about 0.9 and 1.1 seconds bracket the delay: intCount still has the earlier
        // screen's value at the first and is one higher at the second.
        w.GameSeconds(0.9);
        EXPECT_EQ(w.ads->intCount, screen - 1);
        w.GameSeconds(0.2);
        EXPECT_EQ(w.ads->intCount, screen);
        // Sent by every screen, ad or not.
        EXPECT_EQ(w.Sent("Interstitial Show", "IsWin", 1), screen);
        const bool up = w.AdScreen()->Showing();
        EXPECT_EQ(up, screen == 3);
        if (up) {
            EXPECT_EQ(w.AdScreen()->Kind(), HouseAdKind::Interstitial);
            EXPECT_TRUE(AudioSystem::Paused());
            // Its close button comes after the countdown; closing resumes the audio next frame.
            EXPECT_FALSE(Up(w.AdScreen()->interstitialClose));
            // With the menu under the ad, the back key belongs to the ad (not yet closable), not
            // to the menu.
            w.ui->SetUIState(UISTATE::MAINMENU);  // where the fade would have gone meanwhile
            // Both conditions must hold for the back key check to mean something: a running
            // transition or a visible close button could also explain what the key does next.
            ASSERT_FALSE(w.ui->TransitionRunning());
            ASSERT_FALSE(Up(w.AdScreen()->interstitialClose));
            w.Back();
            w.Frames(1);
            w.RealSeconds(0.6);
            EXPECT_EQ(w.ui->currState, UISTATE::MAINMENU);
            EXPECT_TRUE(w.AdScreen()->Showing());
            for (int i = 0; i < 150 && !Up(w.AdScreen()->interstitialClose); ++i) w.Frames(1);
            ASSERT_TRUE(Up(w.AdScreen()->interstitialClose));
            w.AdScreen()->interstitialClose->Press();
            w.Settle();
            w.Frames(1);
            EXPECT_FALSE(AudioSystem::Paused());
        }
        w.UntilMenu();
    }
    // intCount counts win screens and interstitialCount the ads really shown, 3 against 1 here.
    EXPECT_EQ(w.ads->interstitialCount, 1);
    // The world is still alive, so the events must already be on disk, one JSON object per line.
    std::ifstream log(w.DataDir() / "analytics.jsonl");
    std::string line;
    int shows = 0;
    while (std::getline(log, line)) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (e["service"] == "events" && e["event"] == "ShowInterstitial") {
            ++shows;
            EXPECT_EQ(e["parameters"]["InterstitialCount"], 1);
        }
    }
    EXPECT_EQ(shows, 1);
}

TEST(EndScreens, AVideoThatCannotBeShownAtThePressFallsBackToThePlainPayout) {
    // The video was ready when the screen opened but is gone when the offer is pressed.
    struct Case {
        bool won;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.won);
        EndWorld w;
        w.ui->SetLevel(3);
        w.Ended(c.won, 7);
        // Dropped after the screen opened, so the offer stays on view with nothing behind it. The
        // press must then act like the plain button: no ad screen, no paused sound, and 7 gems
        // paid once.
        w.ads->rewardedVideo.reset();
        const int cash = w.ui->Cash();
        if (c.won)
            w.ui->uiWin->claim2x->Press();
        else
            w.ui->uiLose->skipLevel->Press();
        EXPECT_FALSE(w.AdScreen()->Showing());
        EXPECT_FALSE(AudioSystem::Paused());
        w.UntilMenu();
        EXPECT_EQ(w.ui->Cash(), cash + 7);
        EXPECT_EQ(w.ui->Level(), c.won ? 4 : 3);  // entering WIN raised it; no skip
    }
}

TEST(EndScreens, AVideoThatFailsAfterItOpenedTakesItsScreenDownAndPaysThePlainWay) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won);
        EndWorld w(1.0f, true);
        w.ui->SetLevel(3);
        w.Ended(won, 8);
        // Taken after Ended, so the raise that comes with entering WIN is already in it and a
        // later change would mean a skip was granted.
        const int level = w.ui->Level();
        const int cash = w.ui->Cash();
        (won ? w.ui->uiWin->claim2x : w.ui->uiLose->skipLevel)->Press();
        EXPECT_TRUE(w.AdScreen()->Showing());
        EXPECT_TRUE(AudioSystem::Paused());
        // The failure arrives as a finished video does, through Settle and a frame; until then the
        // ad screen is up and the sound paused.
        w.Settle();
        w.Frames(1);
        EXPECT_FALSE(w.AdScreen()->Showing());
        EXPECT_FALSE(AudioSystem::Paused());
        // The cancelled outcome has started the plain payout.
        EXPECT_TRUE((won ? w.ui->uiWin->gemHolder : w.ui->uiLose->gemHolder)->ActiveSelf());
        w.UntilMenu();
        EXPECT_EQ(w.ui->Cash(), cash + 8);
        EXPECT_EQ(w.ui->Level(), level);
    }
}

TEST(EndScreens, TheBackKeyClaimsOnTheWinScreenAndMeansNoThanksOnTheLoseScreen) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won);
        EndWorld w;
        w.Ended(won, 4);
        const int cash = w.ui->Cash();
        w.Back();
        w.Frames(1);
        // The locked button shows that the key was taken as a press on it, and it keeps the gems
        // from being claimed twice.
        EXPECT_FALSE((won ? w.ui->uiWin->claim : w.ui->uiLose->nothanks)->Interactable());
        w.UntilMenu();
        EXPECT_EQ(w.ui->Cash(), cash + 4);
    }
}

}  // namespace
