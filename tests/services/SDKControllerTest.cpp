/*
 * Exercises the SDK controller and the sharing helper through what they leave behind: log lines,
 * preferences, the time scale and files. Analytics events go to two services in one log; the
 * second takes them only after a check that finishes on its own time, so tests poll before they
 * send or count. Most controller tests use the full services world, while the one about creating a
 * controller on demand needs a scene without any.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServicesWorld.h"
#include "core/log/Vantor.h"
#include "platform/io/Prefs.h"
#include "platform/log/Log.h"
#include "platform/sdk/GameServices.h"
#include "services/SocialMedia.h"

using platform::LogCapture;
using platform::LogLevel;
using testing_support::ServicesWorld;
using testing_support::TestWorld;

namespace {

// Polls for at most 500 times 2 ms, about one second. It returns in the same way on a timeout, so
// the caller has to assert the flag itself.
void WaitForCheck(ServicesWorld& w) {
    for (int i = 0; i < 500 && !w.sdk->IsSecondaryReady.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(SDKController, AnEventReachesTheEventServiceAsGivenAndTheSecondAsText) {
    ServicesWorld w;
    WaitForCheck(w);
    ASSERT_TRUE(w.sdk->IsSecondaryReady.load());
    w.sdk->SendAnalytic("Interstitial Show", "IsWin", true);
    w.sdk->SendAnalytic("Win", "Level", 5);
    w.sdk->SendAnalytic("ClickCPVideo", "GameName", std::string("Slowfire 2"));

    std::vector<nlohmann::json> events;
    // Keeps just the events with exactly one parameter, as the three sent here have. The second
    // service's list is not filtered and must hold those three alone.
    for (const auto& e : w.Logged("events"))
        if (e["parameters"].size() == 1) events.push_back(e);
    const auto secondary = w.Logged("secondary");
    ASSERT_EQ(events.size(), 3u);
    ASSERT_EQ(secondary.size(), 3u);
    EXPECT_EQ(events[0]["event"], "Interstitial Show");
    EXPECT_EQ(events[0]["parameters"]["IsWin"], true);
    // The event service keeps JSON types, while the second gets text: true becomes "True" with a
    // capital letter, and 5 becomes "5".
    EXPECT_EQ(secondary[0]["parameters"]["IsWin"], "True");
    EXPECT_EQ(events[1]["parameters"]["Level"], 5);
    EXPECT_EQ(secondary[1]["parameters"]["Level"], "5");
    EXPECT_EQ(events[2]["parameters"]["GameName"], "Slowfire 2");
    EXPECT_EQ(secondary[2]["parameters"]["GameName"], "Slowfire 2");
}

TEST(SDKController, WithoutTheSecondServicesDependenciesItsEventsAreDroppedAndTheErrorLoggedOnce) {
    // Capturing starts before the world is built, so the single error expected below also means
    // that building the world logged none.
    LogCapture capture;
    ServicesWorld w([](AdsManager&) {});
    // A fresh controller whose check fails; the world's one has already started.
    platform::SceneObject* o = w.GetScene().CreateObject("Other");
    auto* other = o->AddComponent<SDKController>();
    // Set after the component is added but before its first frame, so that the check sees it.
    other->secondaryDependenciesMissing = true;
    w.Frames(1);
    // The failure is reported at some later moment, so this waits up to 200 times 2 ms for the
    // error before sending.
    for (int i = 0; i < 200 && capture.Count(LogLevel::Error) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Both controllers write to the same log, so the test compares against a starting count
    // instead of expecting zero.
    const size_t before = w.Logged("secondary").size();
    other->SendAnalytic("Lose", "Level", 3);
    other->SendAnalytic("Lose", "Level", 4);
    EXPECT_FALSE(other->IsSecondaryReady.load());
    EXPECT_EQ(w.Logged("secondary").size(), before);
    // Two events were dropped after the failed check, yet the count stays at one: the check logs
    // the error, not each send.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error,
                                 "Could not resolve all Secondary Analytics dependencies: UnavailableMissing"));
}

TEST(SDKController, InstanceCreatesAControllerNamedSDKControllerWhenTheSceneHasNone) {
    TestWorld w;
    RegisterAllComponents();
    RegisterServicesComponents();
    SDKController* c = SDKController::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSceneObject().Name(), "SDKController");
    EXPECT_FALSE(c->adsManager);
    // The second call must find the controller made by the first and not create another.
    EXPECT_EQ(SDKController::Instance(), c);
}

TEST(SDKController, LoginSocialStoresTheAchievementInThePreferences) {
    ServicesWorld w;
    w.sdk->LoginSocial();
    const std::string stored = w.GetEngine().GetPrefs().GetString(platform::PrefsGameServices::kPrefsKey);
    // Compares parsed JSON, so spacing and number formatting in the stored text do not matter.
    EXPECT_EQ(nlohmann::json::parse(stored), nlohmann::json({{"Achievement01", 100.0}}));
    // A second run reads it back as unlocked.
    std::vector<platform::Achievement> list;
    // The list is read on the very next line, so the callback has to run before LoadAchievements
    // returns.
    w.sdk->Games()->LoadAchievements([&](const std::vector<platform::Achievement>& a) { list = a; });
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].completed);
}

TEST(SDKController, OnHideGameStopsAndRestartsTime) {
    ServicesWorld w;
    // The argument tells whether the game is visible: false sets the time scale to 0, true sets it
    // back to 1.
    w.sdk->OnHideGame(false);
    EXPECT_EQ(w.GetEngine().timeScale, 0.0f);
    w.sdk->OnHideGame(true);
    EXPECT_EQ(w.GetEngine().timeScale, 1.0f);
}

TEST(SocialMedia, SharingWritesTheBuiltInPictureToTheDataFolder) {
    TestWorld w;
    SocialMedia share;
    ASSERT_TRUE(share.Clicked());
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(w.DataDir() / "Shared")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".jpg");
    std::ifstream in(files[0], std::ios::binary);
    unsigned char head[2] = {};
    in.read(reinterpret_cast<char*>(head), 2);
    // A JPEG file starts with the bytes FF D8, so this checks the decoded content and not just the
    // extension.
    EXPECT_EQ(head[0], 0xFF);
    EXPECT_EQ(head[1], 0xD8);

    LogCapture capture;
    // The asterisk is not in the Base64 alphabet, so decoding fails; the result is false and an
    // error is logged.
    EXPECT_FALSE(share.ShareMe("not*base64"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "not Base64"));
}

}  // namespace
