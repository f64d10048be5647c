/*
 * Drives the ad manager without a real ad screen: the test world records which ads are shown and
 * hidden, and the tests close or fail them by hand. An outcome travels in two steps, which
 * explains the recurring Settle-then-Frames order: the close or failure is reported first, and the
 * manager's frame handler passes it to the caller in the next frame. Most checks sit on either
 * side of that frame, looking at the callbacks, the audio pause and the ad loaded next.
 */
#include <gtest/gtest.h>

#include "ServicesWorld.h"
#include "platform/audio/AudioSystem.h"

using platform::AudioSystem;
using platform::HouseAdKind;
using testing_support::ServicesWorld;

namespace {

// Counts callbacks instead of keeping a flag, so that a second delivery shows up. The lambdas hold
// a pointer to this object, which therefore has to stay in place until the video's outcome has
// arrived.
struct Outcome {
    int earned = 0, cancelled = 0;
    void Show(AdsManager& ads) {
        ads.ShowRewardedVideo([this] { ++earned; }, [this] { ++cancelled; });
    }
};

TEST(AdsManager, OnlyTheThirdLoadedInterstitialRequestShowsAnAd) {
    ServicesWorld w;
    for (int screen = 1; screen <= 3; ++screen) {
        SCOPED_TRACE(screen);
        ASSERT_TRUE(w.ads->IsLoadedInterstitial());
        w.ads->ShowInterstitial();
        EXPECT_EQ(w.ads->intCount, screen);
        EXPECT_EQ(w.shown.size(), screen == 3 ? 1u : 0u);
        w.Frames(1);
    }
    // This counter follows ads shown while intCount follows requests: after three requests they
    // stand at 1 and 3.
    EXPECT_EQ(w.ads->interstitialCount, 1);
    EXPECT_EQ(w.shown, std::vector<HouseAdKind>{HouseAdKind::Interstitial});
    EXPECT_TRUE(AudioSystem::Paused());

    const auto events = w.Logged("events");
    int shows = 0;
    for (const auto& e : events)
        if (e["event"] == "ShowInterstitial") {
            ++shows;
            EXPECT_EQ(e["parameters"]["InterstitialCount"], 1);
        }
    EXPECT_EQ(shows, 1);
    // One matching design entry among the progression records is enough here, whereas the event
    // above has to occur exactly once.
    bool design = false;
    for (const auto& e : w.Logged("progression"))
        design |= e["event"] == "Design" && e["parameters"]["eventName"] == "ShowInterstitial" &&
                  e["parameters"]["value"] == 1.0;
    EXPECT_TRUE(design);

    // Closing the card resumes the audio in the next frame and loads a fresh interstitial.
    w.ads->CloseHouseAd(false);
    w.Settle();
    w.Frames(1);
    EXPECT_FALSE(AudioSystem::Paused());
    EXPECT_TRUE(w.ads->IsLoadedInterstitial());
}

TEST(AdsManager, InterstitialRequestsWithNothingLoadedNeitherCountNorShow) {
    // The lambda sets the manager up before its first load; a fill of 0 makes loads fail. Four
    // requests are one more than the three that would show an ad, so requests counted by mistake
    // would be noticed.
    ServicesWorld w([](AdsManager& a) { a.houseFill = 0; });
    for (int i = 0; i < 4; ++i) {
        w.ads->ShowInterstitial();
        w.Settle();
    }
    EXPECT_EQ(w.ads->intCount, 0);
    EXPECT_EQ(w.ads->interstitialCount, 0);
    EXPECT_TRUE(w.shown.empty());
    EXPECT_FALSE(AudioSystem::Paused());
}

TEST(AdsManager, ARewardedVideoReachesItsCallerOnTheFrameAfterItCloses) {
    struct Case {
        bool watchedToEnd;
        int earned, cancelled;
    } cases[] = {{true, 1, 0}, {false, 0, 1}};
    // A new world for each case keeps counters, audio state and loaded ads from carrying over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchedToEnd);
        ServicesWorld w;
        ASSERT_TRUE(w.ads->IsRewardedVideoReady());
        Outcome o;
        o.Show(*w.ads);
        EXPECT_EQ(w.shown, std::vector<HouseAdKind>{HouseAdKind::Rewarded});
        EXPECT_TRUE(AudioSystem::Paused());
        w.ads->CloseHouseAd(c.watchedToEnd);
        w.Settle();
        // The SDK has reported; nothing reaches the caller before the frame handler.
        EXPECT_EQ(w.ads->claimRewarded.load(), c.watchedToEnd);
        EXPECT_EQ(o.earned + o.cancelled, 0);
        EXPECT_TRUE(AudioSystem::Paused());
        w.Frames(1);
        EXPECT_EQ(o.earned, c.earned);
        EXPECT_EQ(o.cancelled, c.cancelled);
        EXPECT_FALSE(AudioSystem::Paused());
        EXPECT_FALSE(w.ads->claimRewarded.load());
        // Further frames must not deliver the same outcome again.
        w.Frames(5);
        EXPECT_EQ(o.earned, c.earned);
        EXPECT_EQ(o.cancelled, c.cancelled);
        // A new video is loading for the next offer.
        w.Settle();
        EXPECT_TRUE(w.ads->IsRewardedVideoReady());
    }
}

TEST(AdsManager, TheNextRewardedVideoIsReadyWhenTheShownOneReachesItsCaller) {
    // The win screen asks once, from inside the earned callback of the offer's video (the offer
    // ends in the win), so the next video must be loaded by then, with the desktop latency.
    ServicesWorld w([](AdsManager& a) { a.houseLoadLatencySeconds = 0.5f; });
    w.RealSeconds(0.6);
    ASSERT_TRUE(w.ads->IsRewardedVideoReady());
    struct Case {
        bool watchedToEnd;
    } cases[] = {{true}, {false}, {true}};
    // The world is shared by the three rounds on purpose: from the second on, the video shown is
    // the one loaded during the round before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchedToEnd);
        bool readyAtOutcome = false;
        int outcomes = 0;
        // Serves as both callbacks, so either outcome is counted, and readiness is sampled inside
        // the callback itself. Asking after the frames would also accept a video that became ready
        // too late.
        auto ask = [&] {
            ++outcomes;
            readyAtOutcome = w.ads->IsRewardedVideoReady();
        };
        w.ads->ShowRewardedVideo(ask, ask);
        // Two seconds of play leave ample room for the 0.5 s load, provided it starts before the
        // close. A load begun at the close would have just the two frames below.
        w.RealSeconds(2.0);  // the video plays
        w.ads->CloseHouseAd(c.watchedToEnd);
        w.Frames(2);
        EXPECT_EQ(outcomes, 1);
        EXPECT_TRUE(readyAtOutcome);
    }
}

TEST(AdsManager, ShowRewardedVideoWithNothingLoadedRunsNoCallbackAndStartsALoad) {
    struct Case {
        const char* name;
        float fill, latencySeconds;
    } cases[] = {{"no handle (the last load failed)", 0.0f, 0.0f}, {"a handle still loading", 1.0f, 60.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServicesWorld w([&](AdsManager& a) {
            a.houseFill = c.fill;
            a.houseLoadLatencySeconds = c.latencySeconds;
        });
        // The two cases differ in the handle: a failed load leaves none, while a 60 s latency
        // leaves one that is not ready yet. Both must lead to one new load.
        EXPECT_EQ(w.ads->rewardedVideo == nullptr, c.fill == 0);
        const int loads = w.ads->HouseAds()->LoadsStarted();
        Outcome o;
        o.Show(*w.ads);
        EXPECT_EQ(w.ads->HouseAds()->LoadsStarted(), loads + 1);
        // Skipped for the 60 s load, which is meant to be still out during the checks.
        if (c.latencySeconds == 0) w.Settle();
        w.Frames(3);
        EXPECT_EQ(o.earned + o.cancelled, 0);
        EXPECT_TRUE(w.shown.empty());
        EXPECT_FALSE(AudioSystem::Paused());
    }
}

TEST(AdsManager, AVideoThatFailsAfterItStartedReleasesTheCallerAndResumesAudio) {
    struct Case {
        const char* name;
        bool failToShow, screenFails, screenPresent;
    } cases[] = {{"the SDK fails it", true, false, true},
                 {"the ad screen fails it", false, true, true},
                 {"no ad screen", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServicesWorld w([&](AdsManager& a) { a.houseFailToShow = c.failToShow; });
        // With the world's handler removed, nobody takes up the show request, and the manager has
        // to release the caller by itself.
        if (!c.screenPresent) w.hub->OnHouseAdShow.Unsubscribe(&w);
        ASSERT_TRUE(w.ads->IsRewardedVideoReady());
        Outcome o;
        o.Show(*w.ads);
        if (c.screenFails) w.ads->FailHouseAd("the video stopped");
        w.Settle();
        // A failure takes the same route as a close: it is held back until the frame handler runs.
        EXPECT_EQ(o.cancelled, 0);
        w.Frames(1);
        EXPECT_EQ(o.cancelled, 1);
        EXPECT_EQ(o.earned, 0);
        EXPECT_FALSE(AudioSystem::Paused());
        // One hide notice is expected in all three cases, even where no screen took the ad.
        EXPECT_EQ(w.hidden, std::vector<HouseAdKind>{HouseAdKind::Rewarded});
        w.Frames(3);
        EXPECT_EQ(o.cancelled, 1);
    }
}

TEST(AdsManager, TheBannerIsLoadedHiddenAndOnlyShownWhenAsked) {
    ServicesWorld w;
    ASSERT_NE(w.ads->bannerView, nullptr);
    EXPECT_FALSE(w.ads->bannerView->IsVisible());
    w.ads->ShowBanner();
    EXPECT_TRUE(w.ads->bannerView->IsVisible());
    w.ads->HideBanner();
    EXPECT_FALSE(w.ads->bannerView->IsVisible());
}

}  // namespace
