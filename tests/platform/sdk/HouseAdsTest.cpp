/*
 * Drives the house ad SDK through loading, showing, closing and failing, and compares the exact
 * sequence of callbacks. Watch hooks a handle's events to a Seen, which notes each callback and
 * its thread. The usual path is to hook the handle, call LoadAd, wait for the SDK's queue to
 * drain, call Show, close the ad and wait again before reading what was seen. Callbacks come from
 * the SDK's own thread, so reading earlier could miss some.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/sdk/HouseAds.h"

using namespace platform;

namespace {

// What the callbacks of one handle saw, and on which thread.
struct Seen {
    // Add runs on the SDK thread; the tests read the lists without the lock, after a wait or once
    // the SDK is gone.
    std::mutex m;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void Add(const std::string& e) {
        std::lock_guard lock(m);
        events.push_back(e);
        threads.push_back(std::this_thread::get_id());
    }
};

// Must come before LoadAd, or an early callback finds no handler. The handlers refer to the
// caller's Seen, which therefore has to be alive whenever one fires.
void Watch(FullScreenAd& ad, Seen& seen) {
    ad.events.onAdLoaded = [&] { seen.Add("loaded"); };
    ad.events.onAdFailedToLoad = [&](const std::string& m) { seen.Add("failedToLoad:" + m); };
    ad.events.onAdOpening = [&] { seen.Add("opening"); };
    ad.events.onAdClosed = [&] { seen.Add("closed"); };
    ad.events.onUserEarnedReward = [&] { seen.Add("earned"); };
    // Drops the message, so tests compare the bare event name; a failed load keeps its text.
    ad.events.onAdFailedToShow = [&](const std::string&) { seen.Add("failedToShow"); };
}

TEST(HouseAds, LoadsByFillOnTheSdkThread) {
    struct Case {
        float fill;
        const char* event;
    } cases[] = {{1.0f, "loaded"}, {0.0f, "failedToLoad:No fill"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        // A fill of 1 makes the load succeed and 0 makes it fail with "No fill", so neither case
        // depends on chance.
        HouseAdsSdk sdk({c.fill, 0.0f, false, 1});
        auto ad = sdk.CreateInterstitial("unit");
        Seen seen;
        Watch(*ad, seen);
        ad->LoadAd({});
        sdk.WaitIdle();
        ASSERT_EQ(seen.events, std::vector<std::string>{c.event});
        EXPECT_NE(seen.threads[0], std::this_thread::get_id());
        EXPECT_EQ(ad->IsLoaded(), c.fill > 0);
    }
}

TEST(HouseAds, ARewardedVideoEarnsOnlyWhenWatchedToTheEnd) {
    struct Case {
        bool watchedToEnd;
        std::vector<std::string> events;
    } cases[] = {{true, {"loaded", "opening", "earned", "closed"}}, {false, {"loaded", "opening", "closed"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchedToEnd);
        HouseAdsSdk sdk({1.0f, 0.0f, false, 1});
        std::vector<HouseAdKind> presented;
        sdk.SetPresenter([&](HouseAdKind k) {
            presented.push_back(k);
            return true;
        });
        auto ad = sdk.CreateRewarded("unit");
        Seen seen;
        Watch(*ad, seen);
        ad->LoadAd({});
        sdk.WaitIdle();
        ad->Show();
        // Holds as soon as Show returns, with no wait in between.
        EXPECT_TRUE(sdk.AdShowing());
        EXPECT_FALSE(ad->IsLoaded());  // a handle shows once
        sdk.CloseShownAd(c.watchedToEnd);
        sdk.WaitIdle();
        EXPECT_FALSE(sdk.AdShowing());
        EXPECT_EQ(presented, std::vector<HouseAdKind>{HouseAdKind::Rewarded});
        EXPECT_EQ(seen.events, c.events);
    }
}

// Two ways to the same result: no presenter at all, or one that accepts while the settings demand
// failure. "opening" is still reported first, "closed" does not follow, and no ad stays marked as
// showing.
TEST(HouseAds, WithoutAScreenOrWhenSetToFailAShownVideoReportsFailedToShow) {
    struct Case {
        bool presenter, failToShow;
        std::vector<std::string> events;
    } cases[] = {{false, false, {"loaded", "opening", "failedToShow"}},
                 {true, true, {"loaded", "opening", "failedToShow"}}};
    for (const Case& c : cases) {
        HouseAdsSdk sdk({1.0f, 0.0f, c.failToShow, 1});
        if (c.presenter) sdk.SetPresenter([](HouseAdKind) { return true; });
        auto ad = sdk.CreateRewarded("unit");
        Seen seen;
        Watch(*ad, seen);
        ad->LoadAd({});
        sdk.WaitIdle();
        ad->Show();
        sdk.WaitIdle();
        EXPECT_EQ(seen.events, c.events);
        EXPECT_FALSE(sdk.AdShowing());
    }
}

// The close arrives while Show is still inside the presenter, before the presenter has answered
// true. The callbacks must keep their normal order, and that late answer must not mark the ad as
// showing again.
TEST(HouseAds, AScreenMayCloseTheAdFromInsideThePresenter) {
    HouseAdsSdk sdk({1.0f, 0.0f, false, 1});
    sdk.SetPresenter([&](HouseAdKind) {
        sdk.CloseShownAd(true);
        return true;
    });
    auto ad = sdk.CreateRewarded("unit");
    Seen seen;
    Watch(*ad, seen);
    ad->LoadAd({});
    sdk.WaitIdle();
    ad->Show();
    sdk.WaitIdle();
    EXPECT_EQ(seen.events, (std::vector<std::string>{"loaded", "opening", "earned", "closed"}));
    EXPECT_FALSE(sdk.AdShowing());
}

TEST(HouseAds, DestroyingTheSdkDropsWhatIsStillQueued) {
    // Declared outside the block so that it outlives the SDK and can be read after the destructor
    // has run.
    Seen seen;
    {
        // The 30-second latency runs on a clock that this test does not advance, so the load is
        // still queued when the block ends.
        HouseAdsSdk sdk({1.0f, 30.0f, false, 1});
        auto ad = sdk.CreateInterstitial("unit");
        Watch(*ad, seen);
        ad->LoadAd({});
    }
    EXPECT_TRUE(seen.events.empty());
}

}  // namespace

namespace {

TEST(HouseAds, LoadLatencyRunsOnTheSdkClockNotTheMachines) {
    struct Case {
        double advanceTo;
        // The due time is inclusive: with a latency of 0.5, a clock at 0.49 has delivered nothing
        // and one at exactly 0.5 has delivered "loaded".
        bool loaded;
    } cases[] = {{0.0, false}, {0.49, false}, {0.5, true}, {3.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advanceTo);
        HouseAdsSdk sdk({1.0f, 0.5f, false, 1});
        auto ad = sdk.CreateRewarded("unit");
        Seen seen;
        Watch(*ad, seen);
        ad->LoadAd({});
        sdk.AdvanceClock(c.advanceTo);
        // AdvanceClock returns with every callback due by then delivered.
        EXPECT_EQ(ad->IsLoaded(), c.loaded);
        EXPECT_EQ(seen.events, c.loaded ? std::vector<std::string>{"loaded"} : std::vector<std::string>{});
    }
}

}  // namespace
