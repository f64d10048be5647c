// The report's lists of screen states and analytics events.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameReport.h"
#include "platform/app/RunReport.h"
#include "platform/device/UrlOpener.h"
#include "screens/UIManager.h"
#include "services/CPVideo.h"
#include "services/ServicesWorld.h"

using testing_support::ServicesWorld;

namespace {

// A services world with a UIManager and the game's report section. The frame lets the manager
// start before anything is sent through it. Report sections are registered globally and outlive
// this object, so the destructor clears them for the next test.
struct ReportWorld : ServicesWorld {
    ReportWorld() {
        ui = GetScene().CreateObject("UIManager")->AddComponent<UIManager>();
        Frames(1);
        AddGameReportSection();
    }
    ~ReportWorld() { platform::ReportSections::Clear(); }
    nlohmann::json Report() const { return nlohmann::json::parse(platform::BuildReport({})); }
    UIManager* ui = nullptr;
};

// The screens' events and one the cross-promotion panel sends to the controller itself.
TEST(GameReport, EventsListEveryEventThatReachedTheControllerInOrder) {
    ReportWorld w;
    std::vector<std::string> opened;
    // Collects the addresses the panel opens instead of passing them to the system. The handler
    // holds `opened` by reference, so the previous one is put back before that vector goes out of
    // scope.
    auto previous = platform::UrlOpener::SetHandler([&](const std::string& url) { opened.push_back(url); });
    CPVideo* panel = w.GetScene().CreateObject("CPVideo")->AddComponent<CPVideo>();
    panel->urlClicked = "http://127.0.0.1:9/store/road-rush";

    w.ui->SendAnalytic("Start", "Level", 4);
    w.ui->SendAnalytic("Progression:start", "Level", 4);
    panel->Clicked();
    // Goes straight to the controller, past UIManager, and must still take its place in the list.
    w.sdk->SendDesignEvent("ShowInterstitial", 2);
    platform::UrlOpener::SetHandler(previous);

    const nlohmann::json report = w.Report();
    std::vector<std::pair<std::string, std::string>> got;
    for (const nlohmann::json& e : report["events"]) got.emplace_back(e["service"], e["name"]);
    // The name picks the service: the "Progression:" prefix moves the second event out of
    // "events", and its "start" is reported as "Start".
    const std::vector<std::pair<std::string, std::string>> expected = {{"events", "Start"},
                                                                       {"progression", "Progression:Start"},
                                                                       {"events", "ClickCPVideo"},
                                                                       {"design", "ShowInterstitial"}};
    EXPECT_EQ(got, expected);
    ASSERT_EQ(report["events"].size(), 4u);
    EXPECT_EQ(report["events"][0]["parameter"], "Level");
    EXPECT_EQ(report["events"][0]["value"], 4);
    EXPECT_EQ(report["events"][1]["parameter"], "Level") << "one progression, scored by the level";
    EXPECT_EQ(report["events"][1]["value"], 4);
    EXPECT_EQ(report["events"][2]["parameter"], "GameName");
    EXPECT_EQ(report["events"][3]["value"], 2.0);
    EXPECT_EQ(report["eventsDropped"], 0);
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:9/store/road-rush"});
}

// A long run keeps the newest entries of each list and counts the older ones.
TEST(GameReport, ALongRunKeepsTheNewestStatesAndEventsAndCountsTheRest) {
    ReportWorld w;
    const size_t keep = w.ui->analytics.Capacity();
    const size_t statesBefore = w.ui->stateLog.size();
    // The values are the sequence numbers 0 to keep + 4. Five more than fit means 0 to 4 are
    // dropped, 5 becomes the oldest entry and keep + 4 the newest.
    for (size_t i = 0; i < keep + 5; ++i) w.ui->SendAnalytic("Sound", "Sound", static_cast<int>(i));
    // Starting the manager may already have logged states, and those are the first to go. With
    // keep = 100 and statesBefore = 1, 104 entries pass through, 4 are dropped (1 + 3) and the
    // newest has time 102.
    for (size_t i = 0; i < keep + 3; ++i) w.ui->stateLog.push_back({UISTATE::GAMEPLAY, static_cast<double>(i)});

    EXPECT_EQ(w.ui->analytics.size(), keep);
    EXPECT_EQ(w.ui->analytics.Dropped(), 5u);
    EXPECT_EQ(w.ui->analytics.front().value, 5);
    const nlohmann::json report = w.Report();
    ASSERT_EQ(report["events"].size(), keep);
    EXPECT_EQ(report["events"].front()["value"], 5);
    EXPECT_EQ(report["events"].back()["value"], static_cast<int>(keep + 4));
    EXPECT_EQ(report["eventsDropped"], 5);
    ASSERT_EQ(report["states"].size(), keep);
    EXPECT_EQ(report["statesDropped"], statesBefore + 3);
    EXPECT_EQ(report["states"].back()["realTime"], static_cast<double>(keep + 2));
}

}  // namespace
