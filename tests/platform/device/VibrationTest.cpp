/*
 * Checks the static record of vibration requests: what enters it, that it can be cleared, and that
 * a new engine starts with an empty one. Each test builds its own world first.
 */
#include <gtest/gtest.h>

#include "platform/device/Vibration.h"
#include "platform/log/Log.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

TEST(Vibration, RecordsEveryRequestAndRefusesNonPositiveLengths) {
    testing_support::TempDir assets;
    testing_support::TestWorld world(assets.Path());
    LogCapture log;
    for (int ms : {50, 100, 0, 200, -5, 50}) Vibration::Vibrate(ms);
    // The refused 0 and -5 leave no entry, while the repeated 50 is kept twice and in order.
    EXPECT_EQ(Vibration::Recorded(), (std::vector<int>{50, 100, 200, 50}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "-5"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "200 ms"));
    Vibration::ClearRecord();
    EXPECT_TRUE(Vibration::Recorded().empty());
}

TEST(Vibration, RecordBelongsToItsEngine) {
    testing_support::TempDir assets;
    {
        // The first world is destroyed at the end of this block, before the second is built.
        testing_support::TestWorld first(assets.Path());
        Vibration::Vibrate(50);
    }
    testing_support::TestWorld second(assets.Path());
    EXPECT_TRUE(Vibration::Recorded().empty());
}

TEST(Vibration, DeviceUseWithoutAControllerStillRecords) {
    testing_support::TempDir assets;
    testing_support::TestWorld world(assets.Path());
    Vibration::UseDevice(true);
    Vibration::Vibrate(75);
    // The switch is static, so it is turned off again for the tests that follow.
    Vibration::UseDevice(false);
    EXPECT_EQ(Vibration::Recorded(), (std::vector<int>{75}));
}

}  // namespace
