#include <gtest/gtest.h>

#include <limits>

#include "combat/Enemy.h"
#include "core/CallbackManager.h"
#include "core/GameState.h"
#include "core/UserData.h"
#include "platform/io/Prefs.h"
#include "platform/log/Log.h"
#include "screens/EndScreenPayout.h"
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
        {0, 5, 3, 3},  // 3 >= 0: the record's newest level follows, even downwards
        {4, 5, 3, 5},  // 3 < 4: unchanged
        {4, 2, 4, 4},  // equal counts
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

// Earnings, payout, price and level steps saturate: cash stays within [0, MAX_CASH] and the
// level at or above 1, and what is saved is never negative.
TEST(ProgressSetters, ArithmeticSaturatesInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int cash, gemPerKill, kills;
        int expectedCash;
    } cases[] = {
        {"ordinary payout", 20, 15, 3, 65},
        {"earnings past the int limit", 0, kMax / 2 + 1, 3, kMax},
        {"payout past the int limit", kMax - 10, 100, 1, kMax},
        {"negative gems cannot take cash below zero", 5, -1000, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld world({}, false);
        world.ui->SetCash(c.cash);
        platform::SceneObject* foe = world.Create("Enemy");
        Enemy* enemy = foe->AddComponent<Enemy>();
        enemy->gem = c.gemPerKill;
        for (int k = 0; k < c.kills; ++k) world.hub->OnEnemyKilled.Raise(enemy);
        EndScreenPayout payout;  // without gem images it credits the whole amount at once
        payout.GemCounter(world.ui->tempCash);
        payout.GemJump({}, {}, false);
        EXPECT_EQ(world.ui->Cash(), c.expectedCash);
        EXPECT_EQ(UserData::Load().cash, c.expectedCash) << "saved the same";
    }

    GameWorld world({}, false);
    for (int value : {0, -7, std::numeric_limits<int>::min()}) {
        world.ui->SetLevel(value);
        EXPECT_EQ(world.ui->Level(), 1) << value;
        world.ui->SetCash(value);
        EXPECT_EQ(world.ui->Cash(), 0) << value;
    }
    world.ui->SetLevel(kMax);
    world.ui->SetUIState(UISTATE::WIN);  // a win raises the level by one
    EXPECT_EQ(world.ui->Level(), kMax);
    EXPECT_EQ(UserData::Load().level, kMax);
}

// Ids the catalogue does not hold are set back to the defaults when the record is read at
// start, and the repaired record is what the next save writes.
TEST(ProgressSetters, UnknownSavedIdsAreRepairedAtStart) {
    GameWorld world({}, false);
    platform::Prefs& prefs = world.GetEngine().GetPrefs();
    prefs.SetString("data", R"({"level":3,"equippedOutfit":"ZZ9","equippedWeapon":"A002",)"
                            R"("collectedSkin":["A002","ghost","WG002","A002"]})");
    platform::LogCapture log;
    world.ui->Start();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "catalogue does not hold; repaired"));
    const UserData& d = world.ui->Data();
    EXPECT_EQ(d.level, 3);
    EXPECT_EQ(d.equippedOutfit, "A001");
    EXPECT_EQ(d.equippedWeapon, "WG001") << "an outfit id in the weapon slot is not a weapon";
    EXPECT_EQ(d.collectedSkin, (std::vector<std::string>{"A002", "WG002", "A001", "WG001"}));
    world.ui->SetCash(d.cash);
    EXPECT_EQ(UserData::Load(), d);
}

}  // namespace
