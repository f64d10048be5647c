#include <gtest/gtest.h>

#include "core/GameState.h"
#include "core/UserData.h"
#include "screens/UIManager.h"
#include "support/GameWorld.h"

using testing_support::GameWorld;

namespace {

// The Level setter saves at once and raises the record's newest level when the new level is
// at least the manager's own latestLevel (0 until the screens set it), not the record's.
TEST(LevelSetter, ComparesWithTheManagersOwnLatestLevel) {
    struct Case {
        int managerLatest;  // UIManager::latestLevel
        int recordLatest;   // the record's latestLevel before
        int level;          // set
        int expected;       // the record's latestLevel after
    } cases[] = {
        {0, 5, 3, 3},   // 3 >= 0: the record's newest level follows, even downwards
        {4, 5, 3, 5},   // 3 < 4: unchanged
        {4, 2, 4, 4},   // equal counts
        {0, 1, 21, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GameWorld world({}, false);
        world.ui->latestLevel = c.managerLatest;
        world.state->userData.latestLevel = c.recordLatest;
        world.ui->SetLevel(c.level);
        EXPECT_EQ(world.ui->Level(), c.level);
        EXPECT_EQ(world.state->userData.latestLevel, c.expected);
        const UserData saved = UserData::Load();
        EXPECT_EQ(saved.level, c.level) << "saved at once";
        EXPECT_EQ(saved.latestLevel, c.expected);
    }
}

}  // namespace
