/*
 * Checks that a measured frame rate lowers the screen resolution once, and that the fixed
 * reductions are taken from the native size. The frame rate is set through the engine's virtual
 * frame length, and four real seconds leave room for the three-second measurement.
 */
#include <gtest/gtest.h>

#include "platform/device/Screen.h"
#include "platform/log/Log.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;

namespace {

TEST(ScreenOptimizer, ScalesTheResolutionToTheMeasuredFrameRate) {
    struct Case {
        double fps;
        int width, height;
    } cases[] = {
        {30.0, 1080, 2340},
        {20.4, 756, 1638},  // ceil 21 / 30 = 0.7
        {10.0, 432, 936},   // 0.333 is limited to 0.4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        GameWorld world;
        Screen::SetSize(1080, 2340);
        world.optimizer->scrWidth = 0;
        world.optimizer->Start();
        world.GetEngine().SetVirtualFrameSeconds(1.0 / c.fps);
        LogCapture log;
        world.optimizer->CheckFPS();
        world.RealSeconds(4.0);
        EXPECT_TRUE(world.optimizer->scrn);
        EXPECT_FALSE(world.optimizer->checkFPS);
        EXPECT_EQ(Screen::Width(), c.width);
        EXPECT_EQ(Screen::Height(), c.height);
        EXPECT_EQ(log.Count(LogLevel::Warning), 3);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "FPS Checking: "));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, " | For 3 seconds"));
    }
}

TEST(ScreenOptimizer, MeasuresOnceAndFixedStepsUseTheNativeSize) {
    GameWorld world;
    Screen::SetSize(1000, 2000);
    world.optimizer->Start();
    world.GetEngine().SetVirtualFrameSeconds(0.1);
    world.optimizer->CheckFPS();
    world.RealSeconds(4.0);
    // 0.1 s per frame is 10 fps; 10 / 30 is raised to the limit of 0.4, and 1000 * 0.4 = 400.
    ASSERT_EQ(Screen::Width(), 400);
    LogCapture log;
    world.optimizer->CheckFPS();
    world.RealSeconds(4.0);
    // No warnings means the second call did not measure again.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(Screen::Width(), 400);
    world.optimizer->ChangeResolutionTo75();
    // 75% of the native 1000; taken from the current 400 it would be 300.
    EXPECT_EQ(Screen::Width(), 750);
    world.optimizer->ChangeResolution50();
    EXPECT_EQ(Screen::Height(), 1000);
    world.optimizer->ChangeResolutionNormal();
    EXPECT_EQ(Screen::Width(), 1000);
}

}  // namespace
