/*
 * Drives the reminder manager through leaving and returning to the game on a hand-moved clock, and
 * reads back what was scheduled and what was shown. The fixture makes its clock the process
 * default and also hands it to a desktop notification service, whose presenter writes into a
 * vector. Pausing the engine stands for leaving, moving the clock for time passing, and frames
 * give the manager and service their turns. The message is settled by the end of the first frame,
 * so messages, service and random seed must be set before it.
 */
#include <gtest/gtest.h>

#include "app/RegisterComponents.h"
#include "platform/io/Resources.h"
#include "platform/math/Random.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/sdk/DesktopNotifications.h"
#include "platform/sdk/WallClock.h"
#include "services/LocalNotificationManager.h"
#include "services/PushNotificationMessages.h"
#include "services/RegisterServices.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

struct Shown {
    std::string title, text;
};

// The service takes ownership of its presenter, so results go to a vector held by the fixture,
// where a test can still read them.
class RecordingPresenter : public NotificationPresenter {
public:
    explicit RecordingPresenter(std::vector<Shown>& shown) : shown_(shown) {}
    // Returning true reports the message as shown and leaves the error string untouched.
    bool Show(int, const std::string& title, const std::string& text, std::string&) override {
        shown_.push_back({title, text});
        return true;
    }
    void Close(int) override {}

private:
    std::vector<Shown>& shown_;
};

// The two lists may differ in length on purpose; one test needs a title that has no body at its
// index.
std::shared_ptr<PushNotificationMessages> Messages(std::vector<std::string> t, std::vector<std::string> b) {
    auto m = std::make_shared<PushNotificationMessages>();
    m->pushNotificationProperty.t = std::move(t);
    m->pushNotificationProperty.b = std::move(b);
    return m;
}

class ReminderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents();
        RegisterServicesComponents();
        WallClock::SetDefault(clock);
    }
    // The default clock is shared by the whole process, so it is reset before the next test can
    // pick up this one's.
    void TearDown() override { WallClock::SetDefault(nullptr); }

    // The manager with the desktop service on the test clock; its first frame has run.
    LocalNotificationManager* Make(std::shared_ptr<PushNotificationMessages> messages) {
        auto* m = world.GetScene().CreateObject("Notifications")->AddComponent<LocalNotificationManager>();
        // Messages and service go in before the first frame, since the tests read the chosen title
        // and body right after it.
        m->messages = std::move(messages);
        m->UseService(std::make_unique<DesktopNotifications>(world.DataDir() / "notifications.json", clock,
                                                             std::make_unique<RecordingPresenter>(shown)));
        world.Frames(1);
        return m;
    }
    // The unchecked cast holds only for a manager built by Make, which installs exactly this type
    // of service.
    DesktopNotifications& Desktop(LocalNotificationManager* m) {
        return *static_cast<DesktopNotifications*>(m->Service());
    }
    // One absence: leave, let time pass, come back. Frames run on both sides of the return, so a
    // reminder that came due has a chance to show before the caller looks.
    void Away(double seconds) {
        world.GetEngine().SetApplicationPaused(true);
        clock->Advance(seconds);
        world.Frames(2);
        world.GetEngine().SetApplicationPaused(false);
        world.Frames(2);
    }

    TestWorld world;
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(1.8e9);
    std::vector<Shown> shown;
};

TEST_F(ReminderFixture, AShortAbsenceFiresNothingAndADayAwayFiresTheRunsMessageOnce) {
    auto* m = Make(Messages({"A"}, {"a"}));
    ASSERT_EQ(m->title, "A");
    ASSERT_EQ(m->body, "a");

    // Ten minutes is far below the delay, so coming back must cancel the pending reminder;
    // otherwise it would come due in the three days of open play that follow.
    Away(10 * 60);
    clock->Advance(3 * LocalNotificationManager::ONE_DAY_SECONDS);  // the game stays open, never left again
    world.Frames(2);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Desktop(m).Scheduled().empty());

    Away(LocalNotificationManager::ONE_DAY_SECONDS);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "A");
    EXPECT_EQ(shown[0].text, "a");
    // One second short of the delay adds nothing, and the count staying at 1 also shows that the
    // earlier reminder does not repeat.
    Away(LocalNotificationManager::ONE_DAY_SECONDS - 1);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ReminderFixture, TwoLeavesLeaveOnlyTheLastReminderPending) {
    auto* m = Make(Messages({"A"}, {"a"}));
    world.GetEngine().SetApplicationPaused(true);
    const double firstLeave = clock->Now();
    world.GetEngine().SetApplicationPaused(false);
    // The second leave is 3600 seconds after the first, so the single entry left must be due 3600
    // seconds later than the first one would have been.
    clock->Advance(3600);
    world.GetEngine().SetApplicationPaused(true);
    ASSERT_EQ(Desktop(m).Scheduled().size(), 1u);
    EXPECT_DOUBLE_EQ(Desktop(m).Scheduled()[0].notification.fireTime,
                     firstLeave + 3600 + LocalNotificationManager::ONE_DAY_SECONDS);
    EXPECT_EQ(Desktop(m).Scheduled()[0].channel, LocalNotificationManager::channelIdAndroid);
}

TEST_F(ReminderFixture, AnIndexWithoutATitleOrABodySchedulesNothing) {
    // A seed whose first draw over two titles is index 1.
    uint64_t seed = 1;
    while (Random(seed).Range(0, 1) != 1) ++seed;
    // The engine's generator is seeded before Make because the index is drawn during the first
    // frame.
    world.GetEngine().GetRandom().Seed(seed);
    // With two titles and one body, index 1 gives the title "B" and an empty body, which is not
    // enough to schedule. Indexes 2 and -1 lie outside the list and give an empty string.
    auto* m = Make(Messages({"A", "B"}, {"a"}));
    EXPECT_EQ(m->title, "B");
    EXPECT_EQ(m->body, "");
    EXPECT_EQ(m->GetitleMessage(2), "");
    EXPECT_EQ(m->GetitleMessage(-1), "");
    Away(2 * LocalNotificationManager::ONE_DAY_SECONDS);
    EXPECT_TRUE(Desktop(m).Scheduled().empty());
    EXPECT_TRUE(shown.empty());
    // Index 0 has both, and schedules.
    m->SetNotification(m->GetitleMessage(0), m->GetBodyMessage(0));
    world.GetEngine().SetApplicationPaused(true);
    EXPECT_EQ(Desktop(m).Scheduled().size(), 1u);
}

TEST_F(ReminderFixture, StartingCancelsAReminderLeftByAnEarlierRun) {
    {
        // The inner scope ends this service before Make opens another on the same file, so the
        // reminder can only reach the new one through the disk. It needs no presenter, as no time
        // passes while it lives.
        DesktopNotifications earlier(world.DataDir() / "notifications.json", clock, nullptr);
        earlier.RegisterChannel(
            {LocalNotificationManager::channelIdAndroid, "Vantor Channel", NotificationImportance::High, ""});
        earlier.SendNotification({"old", "old", clock->Now() + 10}, LocalNotificationManager::channelIdAndroid);
    }
    auto* m = Make(Messages({"A"}, {"a"}));
    EXPECT_TRUE(Desktop(m).Scheduled().empty());
    // Moves well past the old reminder's due time of 10 seconds, so it would show now if it had
    // survived the start.
    clock->Advance(100);
    world.Frames(2);
    EXPECT_TRUE(shown.empty());
}

TEST(PushNotificationMessages, TheShippedMessagesPairEveryTitleWithABody) {
    TestWorld world;
    auto m = world.GetEngine().GetResources().Load<PushNotificationMessages>(
        "Prefabs/Notifications/PushNotificationMessages");
    ASSERT_NE(m, nullptr);
    const auto& p = m->pushNotificationProperty;
    ASSERT_GE(p.Title().size(), 3u);
    // A title and its body are matched by index, so the lists must have equal length and no empty
    // string at any position.
    ASSERT_EQ(p.Title().size(), p.Body().size());
    for (size_t i = 0; i < p.Title().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(p.Title()[i].empty());
        EXPECT_FALSE(p.Body()[i].empty());
    }
}

}  // namespace
