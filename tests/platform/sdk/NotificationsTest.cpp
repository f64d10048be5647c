/*
 * Checks how DesktopNotifications keeps reminders: SendNotification stores one with its due time,
 * Poll shows what is due, and the cancel calls close or drop them. Time comes from a
 * ManualWallClock that moves only when a test advances it, so due times and retry pauses are exact
 * and need no waiting. The first four tests use a presenter that records into the fixture, the
 * last two the libnotify one. Reminders are stored in a file in the fixture's folder, so a second
 * service on the same path plays the part of a restart.
 */
#include <gtest/gtest.h>

#include <cstdlib>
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

// The service owns its presenter, so a test cannot reach into it. It therefore works on references
// to the fixture's variables, which must outlive the service.
class RecordingPresenter : public NotificationPresenter {
public:
    RecordingPresenter(std::vector<Shown>& shown, std::vector<int>& closed, bool& fail)
        : shown_(shown), closed_(closed), fail_(fail) {}
    bool Show(int id, const std::string& title, const std::string& text, std::string& error) override {
        if (fail_) {
            // This text is expected to turn up in the error that the service logs.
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
    // Each call builds a new service over the same file. The channel is registered at once,
    // because sending to an unknown one returns 0 and schedules nothing.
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
        // The inner block destroys this service before the next one reads the file.
        auto n = Make();
        EXPECT_NE(n->SendNotification({"T", "B", clock->Now() + 100}, "ch"), 0);
        clock->Advance(99);
        n->Poll();
        EXPECT_TRUE(shown.empty());
    }
    auto n = Make();  // read back from the file
    ASSERT_EQ(n->Scheduled().size(), 1u);
    // 99 + 1 seconds reaches the due time exactly, and that already counts as due. The second Poll
    // must then add nothing.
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

TEST_F(NotificationsFixture, AFailedShowIsLoggedOnceAndTheReminderKeptUntilItCanBeShown) {
    auto n = Make();
    n->SendNotification({"T", "B", clock->Now()}, "ch");
    fail = true;
    LogCapture capture;
    n->Poll();
    // With R as the retry pause, the Polls at 0 and R both fail but log one error. The third,
    // still at R, does not try although showing would now work; the one at 2R succeeds.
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
    // Three ways to be corrupt: JSON that is cut off, JSON of the wrong shape, and an entry whose
    // id is a string instead of a number.
    const char* bad[] = {"{\"pending\": [ {\"id\": 1, \"title\": \"x\"", "[1, 2]",
                         "{\"pending\": [{\"id\": \"one\", \"title\": \"T\", \"text\": \"B\", \"fireTime\": 1}]}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::ofstream(File(), std::ios::trunc) << text;
        LogCapture capture;
        auto n = Make();
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "notifications.json"));
        EXPECT_TRUE(n->Scheduled().empty());
        std::ifstream aside(File().string() + ".corrupt");
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        // The copy must match this round's text exactly, so one left by an earlier round has to be
        // replaced, not kept or appended to.
        EXPECT_EQ(kept, text);
        // The service goes on working.
        EXPECT_NE(n->SendNotification({"T", "B", clock->Now()}, "ch"), 0);
        n->Poll();
        EXPECT_FALSE(shown.empty());
        // Emptied so that the next round's check cannot pass on this round's reminder.
        shown.clear();
    }
}

TEST_F(NotificationsFixture, AnUnknownChannelSendsNothing) {
    auto n = Make();
    LogCapture capture;
    EXPECT_EQ(n->SendNotification({"T", "B", clock->Now()}, "nope"), 0);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no channel nope"));
    EXPECT_TRUE(n->Scheduled().empty());
}

// The desktop's presenter over the real libnotify: every function it calls is found, and a
// desktop without a notification service is the reminder's own failure, not the library's.
TEST_F(NotificationsFixture, TheLibnotifyPresenterOpensLibnotifyOnTheFirstDueReminder) {
    // The next test skips on the opposite condition, so just one of the two runs in a given
    // environment.
    if (std::getenv("SLOWFIRE_DECOY_LIBNOTIFY")) GTEST_SKIP() << "libnotify is the decoy here";
    // No session bus to reach, so nothing is put on the desktop of whoever runs the tests.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    const std::string saved = bus ? bus : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.Path() / "no-bus").string()).c_str(), 1);
    {
        LogCapture capture;
        DesktopNotifications n(File(), clock, MakeLibnotifyPresenter("Slowfire tests"));
        n.RegisterChannel({"ch", "Channel", NotificationImportance::High, "test"});
        n.SendNotification({"T", "B", clock->Now()}, "ch");
        n.Poll();
        EXPECT_FALSE(capture.Contains("reminders cannot be shown"));
        EXPECT_FALSE(capture.Contains("cannot be opened"));
        EXPECT_FALSE(capture.Contains(" has no "));
        // Whether or not the show succeeds, the reminder must be in exactly one of the two lists,
        // neither lost nor doubled.
        EXPECT_EQ(n.Scheduled().size() + n.Displayed().size(), 1u);
        n.CancelAllDisplayedNotifications();
    }
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(NotificationsFixture, WithoutLibnotifyAReminderFailsWithAClearLineAndTheGameGoesOn) {
    // Run by the test reminders_without_libnotify, whose libnotify has none of its functions.
    if (!std::getenv("SLOWFIRE_DECOY_LIBNOTIFY")) GTEST_SKIP() << "runs as the test reminders_without_libnotify";
    LogCapture capture;
    auto n = std::make_unique<DesktopNotifications>(File(), clock, MakeLibnotifyPresenter("Slowfire tests"));
    n->RegisterChannel({"ch", "Channel", NotificationImportance::High, "test"});
    // The id is kept to check below that the reminder comes back from the file under the same one.
    const int later = n->SendNotification({"Later", "B", clock->Now() + 1000}, "ch");
    n->SendNotification({"Now", "B", clock->Now()}, "ch");
    n->Poll();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "libnotify.so.4 has no notify_init; reminders cannot be shown"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "could not show \"Now\" (libnotify.so.4 has no notify_init)"));
    // One is not due yet and the other failed to show, so both stay scheduled.
    EXPECT_EQ(n->Scheduled().size(), 2u);
    EXPECT_TRUE(n->Displayed().empty());

    // A minute on, and after a restart, the reminders fail again with the same reason; the
    // library is not tried again, and the reminders stay scheduled.
    clock->Advance(DesktopNotifications::kRetrySeconds);
    n->Poll();
    // The new service is built before the assignment destroys the old one, so the file must
    // already hold both reminders by then.
    n = std::make_unique<DesktopNotifications>(File(), clock, MakeLibnotifyPresenter("Slowfire tests"));
    n->RegisterChannel({"ch", "Channel", NotificationImportance::High, "test"});
    // This takes the clock past the due time of "Later" as well, so both reminders are tried in
    // this run.
    clock->Advance(1000);
    n->Poll();
    ASSERT_EQ(n->Scheduled().size(), 2u);
    EXPECT_EQ(n->Scheduled()[0].id, later);
    int cannot = 0, couldNot = 0;
    for (const auto& line : capture.Lines()) {
        cannot += line.text.find("reminders cannot be shown") != std::string::npos;
        couldNot += line.text.find("could not show") != std::string::npos;
    }
    // Two presenters were made, yet the library's own failure is logged once for the whole
    // process.
    EXPECT_EQ(cannot, 1);
    EXPECT_EQ(couldNot, 3);  // "Now", then both in the second run
    n->CancelAllDisplayedNotifications();
    n->CancelAllScheduledNotifications();
    EXPECT_TRUE(n->Scheduled().empty());
}

}  // namespace
