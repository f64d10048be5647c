/*
 * Tests scheduled desktop notifications: when they are shown, how they outlast a restart, and what
 * happens when showing or reading them fails. The fixture owns the file, the clock and the lists
 * of shown and closed notifications, while each service made on top of them stands for one run of
 * the program. Tests schedule a reminder, advance the clock and call Poll, which is what hands due
 * reminders to the presenter.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/log/Log.h"
#include "platform/sdk/DesktopNotifications.h"
#include "platform/sdk/WallClock.h"
#include "support/TempDir.h"

using namespace platform;
using testing_support::TempDir;

namespace {

struct Shown {
    int id;
    std::string title, text;
};

class RecordingPresenter : public NotificationPresenter {
public:
    // Keeps references, not copies: the service owns the presenter and destroys it with itself,
    // while the records must survive a restart, and a test can flip the failure flag at any
    // moment.
    RecordingPresenter(std::vector<Shown>& shown, std::vector<int>& closed, bool& fail)
        : shown_(shown), closed_(closed), fail_(fail) {}
    bool Show(int id, const std::string& title, const std::string& text, std::string& error) override {
        if (fail_) {
            error = "no notification daemon";
            return false;
        }
        shown_.push_back({id, title, text});
        return true;
    }
    void Close(int id) override { closed_.push_back(id); }

private:
    std::vector<Shown>& shown_;
    std::vector<int>& closed_;
    bool& fail_;
};

struct NotificationsFixture : ::testing::Test {
    // Calling it again acts as a restart, since the new service reads the same file. The channel
    // is registered anew each time because sending to an unregistered one is refused.
    std::unique_ptr<DesktopNotifications> Make() {
        auto n = std::make_unique<DesktopNotifications>(File(), clock,
                                                        std::make_unique<RecordingPresenter>(shown, closed, fail));
        n->RegisterChannel({"ch", "Channel", NotificationImportance::High, "test"});
        return n;
    }
    std::filesystem::path File() const { return dir.Path() / "notifications.json"; }
    TempDir dir;
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(1.8e9);
    std::vector<Shown> shown;
    std::vector<int> closed;
    bool fail = false;
};

TEST_F(NotificationsFixture, AReminderIsShownOnceWhenDueAndSurvivesARestartUntilThen) {
    {
        auto n = Make();
        EXPECT_NE(n->SendNotification({"T", "B", clock->Now() + 100}, "ch"), 0);
        clock->Advance(99);
        n->Poll();
        EXPECT_TRUE(shown.empty());
    }
    auto n = Make();  // read back from the file
    ASSERT_EQ(n->Scheduled().size(), 1u);
    // 99 + 1 seconds reach the due time exactly, which already counts as due. The second Poll
    // shows that a displayed reminder is not shown again.
    clock->Advance(1);
    n->Poll();
    n->Poll();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "T");
    EXPECT_EQ(shown[0].text, "B");
    EXPECT_TRUE(n->Scheduled().empty());
    n->CancelAllDisplayedNotifications();
    EXPECT_EQ(closed, std::vector<int>{shown[0].id});
}

// With R for the retry pause, the attempts at 0 and R both fail but log a single error. Showing
// works again from R on, yet the Poll at R is too early; the one at 2R succeeds.
TEST_F(NotificationsFixture, AFailedShowIsLoggedOnceAndTheReminderKeptUntilItCanBeShown) {
    auto n = Make();
    n->SendNotification({"T", "B", clock->Now()}, "ch");
    fail = true;
    LogCapture capture;
    n->Poll();
    clock->Advance(DesktopNotifications::kRetrySeconds);
    n->Poll();
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no notification daemon"));
    EXPECT_EQ(n->Scheduled().size(), 1u);
    fail = false;
    n->Poll();  // still inside the minute's pause
    EXPECT_TRUE(shown.empty());
    clock->Advance(DesktopNotifications::kRetrySeconds);
    n->Poll();
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(NotificationsFixture, ACorruptRemindersFileIsKeptAsideAndNothingIsScheduled) {
    // Three kinds of damage: text cut off in the middle, valid JSON that is an array where an
    // object is expected, and an entry whose id is a string.
    const char* bad[] = {"{\"pending\": [ {\"id\": 1, \"title\": \"x\"", "[1, 2]",
                         "{\"pending\": [{\"id\": \"one\", \"title\": \"T\", \"text\": \"B\", \"fireTime\": 1}]}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Make reads it.
        std::ofstream(File(), std::ios::trunc) << text;
        LogCapture capture;
        auto n = Make();
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "notifications.json"));
        EXPECT_TRUE(n->Scheduled().empty());
        std::ifstream aside(File().string() + ".corrupt");
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, text);
        // The service goes on working.
        EXPECT_NE(n->SendNotification({"T", "B", clock->Now()}, "ch"), 0);
        n->Poll();
        EXPECT_FALSE(shown.empty());
        // The list belongs to the fixture; without clearing, the next round's check would pass on
        // this round's entry.
        shown.clear();
    }
}

TEST_F(NotificationsFixture, AnUnknownChannelSendsNothing) {
    auto n = Make();
    LogCapture capture;
    // An id of 0 means that nothing was scheduled.
    EXPECT_EQ(n->SendNotification({"T", "B", clock->Now()}, "nope"), 0);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no channel nope"));
    EXPECT_TRUE(n->Scheduled().empty());
}

}  // namespace
