/*
 * Tests the ad screen together with the manager that feeds it: requests go in through the manager,
 * and the tests read the panels, countdowns and buttons that result. The test world makes the
 * screen from its template while the services start, so the stored app list, the canvas and the
 * settings have to be in place before that. Closing takes effect on the screen at once, while the
 * caller's outcome and the audio follow through the manager in a later frame, and most tests check
 * the two stages separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "ServicesWorld.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/UrlOpener.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/HouseAdsScreen.h"

using platform::AudioSystem;
using platform::HouseAdKind;
using testing_support::ServicesWorld;

namespace {

// The services with the real ad screen made from its template under a canvas.
struct ScreenWorld : ServicesWorld {
    // The lambda runs while the base class is being built, before the manager makes its screen.
    // That is why it reaches the engine through Engine::Current() and not through this object,
    // which is not complete yet. Set any later, the list, the canvas and the screen's name would
    // miss the start of the services.
    explicit ScreenWorld(const std::string& cachedList = "", const std::string& videoUrl = "",
                         const std::string& adUrl = "")
        : ServicesWorld([&](AdsManager& a) {
              platform::Engine* engine = platform::Engine::Current();
              if (!cachedList.empty()) engine->GetPrefs().SetString("cpvideo", cachedList);
              platform::SceneObject* canvas = engine->GetScene().CreateObject("Canvas");
              canvas->AddComponent<platform::RectTransform>();
              canvas->AddComponent<platform::Canvas>();
              a.houseScreen = "Prefabs/UI/UIHouseAd";
              a.houseRewardedSeconds = 5;
              a.houseCloseDelaySeconds = 3;
              a.houseVideoUrl = videoUrl;
              a.houseAdUrl = adUrl;
          }) {}
    // Dereferences without a check, so it is meant for worlds whose template loads; a test that
    // doubts this looks at houseAdsScreen first.
    HouseAdsScreen& Screen() { return *ads->houseAdsScreen.Get(); }
};

// Tallies the callbacks of one video. The sum of both fields should end at 1, which catches a
// video that reports twice as well as one that reports nothing. It has to outlive the video, whose
// callbacks point to it.
struct Outcome {
    int earned = 0, cancelled = 0;
    void Show(AdsManager& ads) {
        ads.ShowRewardedVideo([this] { ++earned; }, [this] { ++cancelled; });
    }
};

TEST(HouseAdsScreen, ARewardedVideoEarnsOnlyWhenItsCountdownHasRunOut) {
    // The remaining time is rounded up to whole seconds: after 4.9 of 5 s, 0.1 s is left and the
    // text says 1, so closing there still cancels. At 5.05 s the countdown is over and the same
    // button earns the reward.
    struct Case {
        double watchSeconds;
        const char* countdownAtClose;
        int earned, cancelled;
    } cases[] = {{1.0, "Reward in 4 s", 0, 1}, {4.9, "Reward in 1 s", 0, 1}, {5.05, "Reward earned!", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchSeconds);
        ScreenWorld w;
        ASSERT_TRUE(w.ads->houseAdsScreen);
        EXPECT_FALSE(w.Screen().fullScreen->ActiveSelf());
        ASSERT_TRUE(w.ads->IsRewardedVideoReady());
        Outcome o;
        o.Show(*w.ads);
        ASSERT_TRUE(w.Screen().Showing());
        EXPECT_TRUE(w.Screen().rewardedPanel->ActiveSelf());
        EXPECT_FALSE(w.Screen().interstitialPanel->ActiveSelf());
        EXPECT_EQ(w.Screen().rewardedCountdown->GetText(), "Reward in 5 s");
        EXPECT_TRUE(AudioSystem::Paused());
        w.RealSeconds(c.watchSeconds);
        EXPECT_EQ(w.Screen().rewardedCountdown->GetText(), c.countdownAtClose);
        // The bar fills with the share of the time watched: 1.0 / 5 gives 0.2, and 5.05 / 5 is
        // capped at 1. The tolerance allows for time advancing in whole frames.
        EXPECT_NEAR(w.Screen().rewardedProgress->FillAmount(), std::min(1.0, c.watchSeconds / 5), 0.02);
        w.Screen().rewardedClose->Press();
        EXPECT_FALSE(w.Screen().fullScreen->ActiveSelf());
        w.Settle();
        EXPECT_EQ(o.earned + o.cancelled, 0);  // the outcome waits for the frame handler
        EXPECT_TRUE(AudioSystem::Paused());
        w.Frames(1);
        EXPECT_EQ(o.earned, c.earned);
        EXPECT_EQ(o.cancelled, c.cancelled);
        EXPECT_FALSE(AudioSystem::Paused());
        w.Frames(3);
        EXPECT_EQ(o.earned + o.cancelled, 1);
    }
}

TEST(HouseAdsScreen, ATappedCloseReachesTheCallerOnTheNextFrame) {
    ScreenWorld w;
    ASSERT_TRUE(w.ads->IsRewardedVideoReady());
    Outcome o;
    o.Show(*w.ads);
    w.RealSeconds(5.1);
    platform::RectTransform* close = w.Screen().rewardedClose->GetComponent<platform::RectTransform>();
    ASSERT_NE(close, nullptr);
    // A tap at the button's place on the screen has to find the button through the input system,
    // which Press() in the other tests bypasses.
    w.Tap(close->ScreenRect().Center());
    w.Frames(1);
    EXPECT_FALSE(w.Screen().Showing());
    // The SDK reports the close between two frames; the caller hears of it in the frame after.
    for (int i = 0; i < 3 && !w.ads->closeRewarded.load(); ++i) {
        // The number of frames until the report is not fixed, so the flag is polled for up to
        // three. While it is unset the caller must have heard nothing.
        EXPECT_EQ(o.earned, 0);
        w.Frames(1);
    }
    ASSERT_TRUE(w.ads->closeRewarded.load());
    EXPECT_EQ(o.earned, 0);
    w.Frames(1);
    EXPECT_EQ(o.earned, 1);
    EXPECT_FALSE(AudioSystem::Paused());
    w.Frames(3);
    EXPECT_EQ(o.earned + o.cancelled, 1);
}

TEST(HouseAdsScreen, AnInterstitialCanBeClosedOnlyAfterItsCountdown) {
    ScreenWorld w;
    // The first two requests are merely counted; the third shows the ad.
    for (int i = 0; i < 3; ++i) w.ads->ShowInterstitial();
    ASSERT_TRUE(w.Screen().Showing());
    EXPECT_EQ(w.Screen().Kind(), HouseAdKind::Interstitial);
    EXPECT_TRUE(w.Screen().interstitialPanel->ActiveSelf());
    EXPECT_EQ(w.Screen().interstitialCountdown->GetText(), "3");
    w.RealSeconds(2.9);
    // At 2.9 of 3 s the button is still inactive and the countdown, rounded up, reads 1. The
    // further 0.2 s make 3.1 and bring the button out.
    EXPECT_FALSE(w.Screen().interstitialClose->GetSceneObject().ActiveSelf());
    EXPECT_EQ(w.Screen().interstitialCountdown->GetText(), "1");
    w.RealSeconds(0.2);
    ASSERT_TRUE(w.Screen().interstitialClose->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(AudioSystem::Paused());
    w.Screen().interstitialClose->Press();
    w.Settle();
    w.Frames(1);
    EXPECT_FALSE(w.Screen().Showing());
    EXPECT_FALSE(AudioSystem::Paused());
    w.Settle();
    EXPECT_TRUE(w.ads->IsLoadedInterstitial());  // a fresh one for the next request
}

TEST(HouseAdsScreen, TheVideoComesFromTheCrossPromotionListInTurnElseTheSetting) {
    // The third app has no video and must be passed over, so the turn goes first, second, first.
    // The second has no title and is shown under the default "Slowfire". The setting given along
    // with this list must not be used, as the list has videos to offer.
    const std::string two =
        R"({"apps":[{"Title":"Road Rush","VideoURL":"http://127.0.0.1:9/a.mp4"},)"
        R"({"Title":"","VideoURL":"http://127.0.0.1:9/b.webm"},{"Title":"No video","VideoURL":""}]})";
    struct Case {
        const char* name;
        std::string cache, setting;
        std::vector<std::pair<std::string, std::string>> ads;  // title, video of consecutive ads
    } cases[] = {
        {"two apps with videos",
         two,
         "file:///x.mp4",
         {{"Road Rush", "http://127.0.0.1:9/a.mp4"},
          {"Slowfire", "http://127.0.0.1:9/b.webm"},
          {"Road Rush", "http://127.0.0.1:9/a.mp4"}}},
        {"no list", "", "file:///x.mp4", {{"Slowfire", "file:///x.mp4"}}},
        {"a list that is not one", "{\"apps\": 5", "file:///x.mp4", {{"Slowfire", "file:///x.mp4"}}},
        {"nothing to play", "", "", {{"Slowfire", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWorld w(c.cache, c.setting);
        // All ads of a case run in one world, because the turn has to carry on from one ad to the
        // next.
        for (const auto& [title, video] : c.ads) {
            ASSERT_TRUE(w.ads->IsRewardedVideoReady());
            Outcome o;
            o.Show(*w.ads);
            EXPECT_EQ(w.Screen().AdTitle(), title);
            EXPECT_EQ(w.Screen().rewardedTitle->GetText(), title);
            EXPECT_EQ(w.Screen().AdVideo(), video);
            if (!video.empty()) {
                EXPECT_EQ(w.Screen().videoPlayer->url, video);
            }
            // The poster stands in whenever no video plays.
            if (video.empty()) {
                EXPECT_TRUE(w.Screen().poster->ActiveSelf());
            }
            // Closed right away, long before the 5 s are over, so the outcome is a cancel.
            w.Screen().rewardedClose->Press();
            w.Settle();
            w.Frames(1);
            EXPECT_EQ(o.cancelled, 1);
            // Lets the next video finish loading, which the check at the top of the loop relies
            // on.
            w.Settle();
        }
    }
}

TEST(HouseAdsScreen, WithoutItsTemplateOrACanvasNoScreenIsMadeAndTheCallerIsReleased) {
    // The world still starts when the template cannot be found; the manager is simply left without
    // a screen.
    ServicesWorld w([](AdsManager& a) { a.houseScreen = "Prefabs/UI/NoSuchScreen"; });
    EXPECT_FALSE(w.ads->houseAdsScreen);
    // The stand-in of the world is the only screen: without it the video fails and releases.
    w.hub->OnHouseAdShow.Unsubscribe(&w);
    ASSERT_TRUE(w.ads->IsRewardedVideoReady());
    Outcome o;
    o.Show(*w.ads);
    w.Settle();
    w.Frames(1);
    EXPECT_EQ(o.cancelled, 1);
    EXPECT_FALSE(AudioSystem::Paused());
}

TEST(HouseAdsScreen, TheBackKeyClosesAnAdWhereItsCloseButtonWould) {
    // A rewarded video can be left at any time, at the price of the reward: at 0.5 s the key
    // closes it and the caller gets a cancel. An interstitial ignores the key until its 3 s are
    // over, so 1.0 s is too early and 3.2 s is enough.
    struct Case {
        HouseAdKind kind;
        double upSeconds;
        bool closes;
    } cases[] = {{HouseAdKind::Rewarded, 0.5, true},
                 {HouseAdKind::Interstitial, 1.0, false},
                 {HouseAdKind::Interstitial, 3.2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upSeconds);
        ScreenWorld w;
        Outcome o;
        if (c.kind == HouseAdKind::Rewarded) {
            ASSERT_TRUE(w.ads->IsRewardedVideoReady());
            o.Show(*w.ads);
        } else {
            for (int i = 0; i < 3; ++i) w.ads->ShowInterstitial();
        }
        w.RealSeconds(c.upSeconds);
        ASSERT_TRUE(w.Screen().Showing());
        w.Back();
        w.Frames(1);
        EXPECT_EQ(w.Screen().Showing(), !c.closes);
        EXPECT_TRUE(w.Screen().TakesBackKey());  // the screens below ignore this frame's key
        w.Settle();
        w.Frames(1);
        // The claim on the key ends only now, later than the ad's disappearance, and the audio has
        // resumed by then too.
        EXPECT_EQ(w.Screen().TakesBackKey(), !c.closes);
        EXPECT_EQ(AudioSystem::Paused(), !c.closes);
        // The interstitial cases never hand their callbacks to the manager, so their count stays
        // at 0.
        EXPECT_EQ(o.cancelled, c.kind == HouseAdKind::Rewarded ? 1 : 0);
    }
}

TEST(HouseAdsScreen, TheBannerStripShowsWhileTheBannerIsShownAndNoFullScreenAdIsUp) {
    ScreenWorld w;
    platform::SceneObject* strip = w.Screen().banner.Get();
    ASSERT_NE(strip, nullptr);
    w.Frames(1);
    EXPECT_FALSE(strip->ActiveSelf());
    w.ads->ShowBanner();
    w.Frames(1);
    EXPECT_TRUE(strip->ActiveSelf());
    ASSERT_TRUE(w.ads->IsRewardedVideoReady());
    Outcome o;
    o.Show(*w.ads);
    // Checked without a frame in between: a full-screen ad takes the strip away at once, and
    // closing it brings the strip back just as directly. The banner's own show and hide calls are
    // given a frame first.
    EXPECT_FALSE(strip->ActiveSelf());
    w.Screen().rewardedClose->Press();
    EXPECT_TRUE(strip->ActiveSelf());
    w.ads->HideBanner();
    w.Frames(1);
    EXPECT_FALSE(strip->ActiveSelf());
}

// A tap on the interstitial card or on the banner opens the advertised app's link through the
// URL opener and sends one event; no link, or one the opener refuses, opens and sends nothing.
TEST(HouseAdsScreen, ATappedCardOrBannerOpensTheAdvertisedAppsLink) {
    // The address is pasted into the JSON without escaping, so it must not contain quotes or
    // backslashes.
    const auto listOf = [](const std::string& url) {
        return R"({"apps":[{"Title":"Road Rush","VideoURL":"http://127.0.0.1:9/a.mp4","URL":")" + url + R"("}]})";
    };
    // A listed app takes precedence over the setting even when it has no link: the second case
    // expects nothing to open, not the house address. The setting counts only where there is no
    // list.
    struct Case {
        const char* name;
        std::string cache, setting;
        std::string opened;  // "" = nothing opened
        std::string title;
    } cases[] = {
        {"the listed app's link", listOf("https://127.0.0.1:9/store/road-rush"), "https://127.0.0.1:9/store/house",
         "https://127.0.0.1:9/store/road-rush", "Road Rush"},
        {"a listed app without a link", listOf(""), "https://127.0.0.1:9/store/house", "", "Road Rush"},
        {"a link that is no web address", listOf("file:///etc/passwd"), "", "", "Road Rush"},
        {"the default ad's setting", "", "https://127.0.0.1:9/store/house", "https://127.0.0.1:9/store/house",
         "Slowfire"},
        {"the default ad without a setting", "", "", "", "Slowfire"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWorld w(c.cache, "", c.setting);
        std::vector<std::string> opened;
        // The handler is process-wide and writes to a vector local to this round, so the previous
        // one is put back below before the vector goes.
        auto previous = platform::UrlOpener::SetHandler([&](const std::string& url) { opened.push_back(url); });
        // The link is expected twice, once for the tap on the banner and once for the tap on the
        // card.
        const std::vector<std::string> expected =
            c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened, c.opened};
        // A failed ASSERT leaves just this lambda, not the test, so the checks after the call
        // still run.
        auto tap = [&](platform::Button* b) {
            ASSERT_NE(b, nullptr);
            w.Tap(b->GetComponent<platform::RectTransform>()->ScreenRect().Center());
            w.Frames(2);
        };

        w.ads->ShowBanner();
        w.Frames(1);
        ASSERT_TRUE(w.Screen().banner->ActiveSelf());
        EXPECT_EQ(w.Screen().bannerTitle->GetText(), c.title);
        // The banner is tapped first, because its strip is hidden while a full-screen ad is up.
        tap(w.Screen().bannerButton.Get());
        // Stops as soon as the ad is up, so no request is made on top of a showing ad.
        for (int i = 0; i < 3 && !w.Screen().Showing(); ++i) w.ads->ShowInterstitial();
        ASSERT_TRUE(w.Screen().Showing());
        tap(w.Screen().interstitialCard.Get());
        EXPECT_TRUE(w.Screen().Showing());  // the tap opens the app; it does not close the ad
        platform::UrlOpener::SetHandler(previous);

        EXPECT_EQ(opened, expected);
        std::vector<std::string> clicks;
        // The event's value holds several types. These clicks carry the app's title as a string;
        // another type would make std::get throw and fail the test.
        for (const SDKController::SentEvent& e : w.sdk->sent)
            if (e.name == "ClickHouseAd") clicks.push_back(std::get<std::string>(e.value));
        // As many events as opened links: two or none. A refused link must not be reported as a
        // click.
        EXPECT_EQ(clicks.size(), expected.size());
        for (const std::string& title : clicks) EXPECT_EQ(title, c.title);
    }
}

}  // namespace
