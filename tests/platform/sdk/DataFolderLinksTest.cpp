// A symbolic link planted in the data folder under a name the game writes must not aim the
// write at the link's target: the write is refused, logged, and the target stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/io/Prefs.h"
#include "platform/log/Log.h"
#include "platform/sdk/AnalyticsLog.h"
#include "platform/sdk/DesktopNotifications.h"
#include "platform/sdk/WallClock.h"
#include "support/TempDir.h"

using namespace platform;
using testing_support::ReadBytes;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Takes the desktop's place when a DesktopNotifications is built. Show reports success, so it
// leaves the error text alone.
class SilentPresenter : public NotificationPresenter {
public:
    bool Show(int, const std::string&, const std::string&, std::string&) override { return true; }
    void Close(int) override {}
};

TEST(DataFolderLinks, WritesThroughAPlantedLinkAreRefused) {
    auto clock = std::make_shared<ManualWallClock>();
    struct Case {
        const char* linkName;
        std::map<std::string, std::string> files;  // written into the data folder first
        // The service lives only inside this call, so writes made while it is built or destroyed
        // are covered too.
        std::function<void(const fs::path& dataDir)> run;
    } cases[] = {
        {"prefs.json.corrupt", {{"prefs.json", "{broken"}}, [](const fs::path& d) { Prefs p(d / "prefs.json"); }},
        {"prefs.json",
         {},
         [](const fs::path& d) {
             Prefs p(d / "prefs.json");
             p.SetInt("level", 3);
             EXPECT_FALSE(p.Save());
         }},
        {"analytics.jsonl", {}, [&](const fs::path& d) { AnalyticsLog(d, clock).Record("s", "Start", {}); }},
        {"analytics-outbox.jsonl",
         {},
         [&](const fs::path& d) {
             AnalyticsLog log(d, clock);
             // The outbox is written only when a collector is set. No Http is pumped, so nothing
             // is sent to this address.
             log.SetCollector("http://127.0.0.1:9/collect");
             log.Record("s", "Start", {});
         }},
        {"analytics-outbox.jsonl.corrupt",
         {{"analytics-outbox.jsonl", "not an event\n"}},
         [&](const fs::path& d) { AnalyticsLog log(d, clock); }},
        {"notifications.json.corrupt",
         {{"notifications.json", "[1, 2]"}},
         [&](const fs::path& d) {
             // The file is valid JSON but an array, which the constructor rejects and tries to set
             // aside under the linked name.
             DesktopNotifications n(d / "notifications.json", clock, std::make_unique<SilentPresenter>());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linkName);
        TempDir dir;
        const fs::path data = dir.Path() / "data", victim = dir.Path() / "victim.txt";
        fs::create_directories(data);
        std::ofstream(victim) << "precious";
        for (const auto& [name, text] : c.files) std::ofstream(data / name) << text;
        // The link goes in after the input files and before the run, so the service meets it at
        // its first write.
        fs::create_symlink(victim, data / c.linkName);
        LogCapture log;
        c.run(data);
        EXPECT_EQ(ReadBytes(victim), "precious");
        // The victim's text alone would not reveal a write that replaced the link with a regular
        // file, so the link is checked as well.
        EXPECT_TRUE(fs::is_symlink(data / c.linkName));
        // The message has to name the link's own path, not its target.
        EXPECT_TRUE(log.Contains(LogLevel::Error, (data / c.linkName).string() + "', it is a symbolic link"));
    }
}

}  // namespace
