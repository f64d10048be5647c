/*
 * Pins down the services the rest of the game leans on: scene singletons, event subscriptions, the
 * saved player record and the debug-gated log. Services are reached through static calls such as
 * Instance() and UserData::Load(), which work on the engine that is alive, so a test builds a
 * world or engine before using them. Many save tests put raw text in the store under "data", load
 * it, and then check the resulting record, the error lines and the text kept under the backup key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/CallbackManager.h"
#include "core/SceneSingleton.h"
#include "core/UserData.h"
#include "core/log/Vantor.h"
#include "platform/io/Prefs.h"
#include "platform/log/Log.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Two separate types, so that a test can shut one off and show that the other keeps its instance.
struct ServiceA : SceneSingleton<ServiceA> {};
struct ServiceB : SceneSingleton<ServiceB> {};

class Singletons : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Register<ServiceA>("ServiceA");
        ComponentRegistry::Register<ServiceB>("ServiceB");
    }
    TestWorld world;
};

TEST_F(Singletons, CreatesANamedSurvivingHolderWhenNoneExists) {
    ServiceA* a = ServiceA::Instance();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetSceneObject().Name(), "(singleton) ServiceA");
    EXPECT_TRUE(a->GetSceneObject().SurvivesSceneChange());
    // The second call must find the holder made by the first; the count of one shows that no
    // further component was added.
    EXPECT_EQ(ServiceA::Instance(), a);
    EXPECT_EQ(world.GetScene().FindObjectsOfType<ServiceA>().size(), 1u);
}

TEST_F(Singletons, OneFoundInstanceIsReturnedWithoutTheSurvivalMark) {
    // A component placed by hand is used as it stands. The survival mark goes on a holder that
    // Instance() creates, or on the first of several found.
    auto* placed = world.Create("Services")->AddComponent<ServiceA>();
    EXPECT_EQ(ServiceA::Instance(), placed);
    EXPECT_FALSE(placed->GetSceneObject().SurvivesSceneChange());
}

TEST_F(Singletons, TwoInstancesReturnTheFirstFoundAndMarkIt) {
    auto* first = world.Create("One")->AddComponent<ServiceA>();
    auto* second = world.Create("Two")->AddComponent<ServiceA>();
    EXPECT_EQ(ServiceA::Instance(), first);
    EXPECT_TRUE(first->GetSceneObject().SurvivesSceneChange());
    EXPECT_FALSE(second->GetSceneObject().SurvivesSceneChange());
    // The frame gives any requested destroy time to take effect, so a Ref that still holds shows
    // the duplicate is left alive.
    world.Frames(1);
    EXPECT_TRUE(Ref<ServiceA>(second));
}

TEST_F(Singletons, AfterADestroyTheTypeYieldsNothingOthersUnaffected) {
    auto* a1 = world.Create("One")->AddComponent<ServiceA>();
    world.Create("Two")->AddComponent<ServiceA>();
    ServiceB* b = ServiceB::Instance();
    // Instance() was not called for ServiceA before this, so the destruction alone shuts the type
    // off. The live component on "Two" is not picked up in its place.
    world.GetScene().Destroy(&a1->GetSceneObject());
    world.Frames(1);
    EXPECT_EQ(ServiceA::Instance(), nullptr);
    EXPECT_EQ(ServiceB::Instance(), b);
}

TEST_F(Singletons, ANewEngineStartsClean) {
    // Instance() creates a holder here just so that it can be destroyed. The shut-off that follows
    // lasts until another engine is built, which the second world does.
    world.GetScene().Destroy(&ServiceA::Instance()->GetSceneObject());
    world.Frames(1);
    ASSERT_EQ(ServiceA::Instance(), nullptr);
    TestWorld fresh;
    EXPECT_NE(ServiceA::Instance(), nullptr);
}

// Records which handlers ran and in what order. Thrower adds nothing to the list, so a raise that
// stops there shows as a list that ends early.
struct HitListener : Component {
    int enemyHits = 0;
    std::vector<int> order;
    void OnEnemy(Enemy*, Bullet*) { ++enemyHits; }
    void First(Player*, Bullet*) { order.push_back(1); }
    void Second(Player*, Bullet*) { order.push_back(2); }
    void Thrower(Player*, Bullet*) { throw std::runtime_error("subscriber failed"); }
};

TEST(EventHub, RaiseRules) {
    TestWorld world;
    CallbackManager* hub = CallbackManager::Instance();
    ASSERT_TRUE(hub);
    // The handlers in this test ignore their arguments, so null pointers are enough for every
    // raise.
    hub->EnemyHit(nullptr, nullptr);  // nobody subscribed: nothing happens
    hub->PlayerKilled(nullptr);

    auto* l = world.Create("L")->AddComponent<HitListener>();
    hub->OnEnemyHit.Subscribe(l, &HitListener::OnEnemy);
    hub->EnemyHit(nullptr, nullptr);
    EXPECT_EQ(l->enemyHits, 1);

    // Twice subscribed → called twice; unsubscribing removes the last addition only.
    hub->OnPlayerHit.Subscribe(l, &HitListener::First);
    hub->OnPlayerHit.Subscribe(l, &HitListener::Second);
    hub->OnPlayerHit.Subscribe(l, &HitListener::First);
    hub->PlayerHit(nullptr, nullptr);
    EXPECT_EQ(l->order, (std::vector<int>{1, 2, 1}));
    // The list is First, Second, First. Dropping the last addition leaves 1, 2; dropping the
    // earliest match would have given 2, 1.
    hub->OnPlayerHit.Unsubscribe(l, &HitListener::First);
    l->order.clear();
    hub->PlayerHit(nullptr, nullptr);
    EXPECT_EQ(l->order, (std::vector<int>{1, 2}));

    // A throwing subscriber ends the raise and the exception reaches the raiser.
    hub->OnPlayerHit.Subscribe(l, &HitListener::Thrower);
    // The list is now First, Second, Thrower, First. The last entry must not run, so the order
    // stays 1, 2 without a further 1.
    hub->OnPlayerHit.Subscribe(l, &HitListener::First);
    l->order.clear();
    EXPECT_THROW(hub->PlayerHit(nullptr, nullptr), std::runtime_error);
    EXPECT_EQ(l->order, (std::vector<int>{1, 2}));

    // A subscriber whose component is gone is skipped.
    world.GetScene().Destroy(&l->GetSceneObject());
    // After this frame l no longer points to a live component, so the check below may only look at
    // the raise itself and must not read l->enemyHits.
    world.Frames(1);
    EXPECT_NO_THROW(hub->EnemyHit(nullptr, nullptr));
}

TEST(EventHub, SubscribingDuringARaiseAffectsOnlyLaterRaises) {
    // The first raise runs the outer handler alone, giving 1, and adds one inner handler. The
    // second runs the outer again (2), which adds another inner, and then the first inner (102).
    // Were the newest one also run, the result would be 202.
    Event<int> e;
    int calls = 0;
    e.Subscribe(&calls, [&](int) {
        ++calls;
        e.Subscribe(nullptr, [&](int) { calls += 100; });
    });
    e.Raise(1);
    EXPECT_EQ(calls, 1);
    e.Raise(1);
    EXPECT_EQ(calls, 102);
}

TEST(SaveRecord, NewPlayerDefaultsAndExactStoredText) {
    TestWorld world;
    UserData d = UserData::Load();
    EXPECT_EQ(d, UserData{});
    // Loading must not write: a new player has neither a stored key nor a prefs file until the
    // first save.
    EXPECT_FALSE(world.GetEngine().GetPrefs().HasKey("data"));
    EXPECT_FALSE(std::filesystem::exists(world.DataDir() / "prefs.json"));
    d.Save();
    // The comparison is on exact text, so member names, their order and the lack of spaces are all
    // part of the stored format.
    EXPECT_EQ(world.GetEngine().GetPrefs().GetString("data"),
              R"({"level":1,"cash":20,"sound":true,"vibrate":true,"music":true,"equippedOutfit":"A001",)"
              R"("equippedWeapon":"WG001","collectedSkin":["A001","WG001"],"latestLevel":1})");
}

// A save never writes on the frame's thread; the store's writer does, and the newest record
// is what storage holds.
TEST(SaveRecord, SavesAreWrittenOffTheCallingThread) {
    TestWorld world;
    Prefs& prefs = world.GetEngine().GetPrefs();
    // Guards the list of thread ids, since the writer runs on another thread. The checks below
    // read the list without the lock, so they must stay after Flush.
    std::mutex m;
    std::vector<std::thread::id> writers;
    prefs.SetWriter([&](const std::filesystem::path& file, const std::string& text) {
        std::lock_guard lock(m);
        writers.push_back(std::this_thread::get_id());
        return Prefs::WriteFileAtomically(file, text);
    });
    UserData d;
    // Makes 29 saves in a row. The test asks for at least one write, not 29, so saves may be
    // merged as long as level 30 is the one that ends up on disk.
    for (int level = 2; level <= 30; ++level) {
        d.level = level;
        d.Save();
    }
    ASSERT_TRUE(prefs.Flush());
    ASSERT_FALSE(writers.empty());
    for (std::thread::id t : writers) EXPECT_NE(t, std::this_thread::get_id());
    // A second Prefs opened on the same file shows what is on disk rather than what the first
    // store holds in memory.
    EXPECT_EQ(Prefs(world.DataDir() / "prefs.json").GetString("data"), d.ToJson());
}

TEST(SaveRecord, RoundTripKeepsEveryFieldAndOrderAcrossRuns) {
    // Declared before the engines so that the folder outlives both of them.
    testing_support::TempDir dir;
    UserData d;
    d.level = 7;
    d.cash = 1234;
    d.sound = false;
    d.vibrate = false;
    d.equippedOutfit = "A004";
    d.equippedWeapon = "WG003";
    // Deliberately unsorted, so a load that reordered the list would fail. It already holds both
    // equipped ids, so loading has nothing to append.
    d.collectedSkin = {"WG003", "A001", "A004", "WG001"};
    d.latestLevel = 9;
    {
        // The inner scope ends the first engine before the second opens the same folder. There is
        // no Flush here, so the save must have reached the disk by the time the engine is gone.
        EngineConfig cfg{std::filesystem::path(SLOWFIRE_SOURCE_ASSETS), dir.Path()};
        Engine e(cfg);
        d.Save();
    }
    EngineConfig cfg{std::filesystem::path(SLOWFIRE_SOURCE_ASSETS), dir.Path()};
    Engine e(cfg);
    EXPECT_EQ(UserData::Load(), d);
}

TEST(SaveRecord, UnreadableTextGivesDefaultsAndIsKeptAside) {
    struct Case {
        const char* text;
        UserData expected;
        bool error;
    };
    UserData partial;
    partial.level = 5;
    const Case cases[] = {
        {"{not json", UserData{}, true},
        {"[1,2,3]", UserData{}, true},
        {R"({"level":"five"})", UserData{}, true},
        {R"({"level":5,"unknown":true})", partial, false},  // missing members keep defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestWorld world;
        Prefs& prefs = world.GetEngine().GetPrefs();
        prefs.SetString("data", c.text);
        LogCapture log;
        EXPECT_EQ(UserData::Load(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Error), c.error ? 1 : 0);
        if (c.error) {
            // The backup must equal the original text, and must stay so after a save has replaced
            // the record under "data".
            EXPECT_EQ(prefs.GetString(UserData::BACKUP_KEY), c.text);
            UserData{}.Save();
            EXPECT_EQ(prefs.GetString(UserData::BACKUP_KEY), c.text);
        }
    }
}

TEST(SaveRecord, ANumberWhereTheRecordShouldBeIsKeptAside) {
    TestWorld world;
    Prefs& prefs = world.GetEngine().GetPrefs();
    prefs.SetInt("data", 42);
    LogCapture log;
    EXPECT_EQ(UserData::Load(), UserData{});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not text"));
    // The number is kept aside as text, so the backup is read with GetString even though the
    // original was stored with SetInt.
    EXPECT_EQ(prefs.GetString(UserData::BACKUP_KEY), "42");
    UserData{}.Save();
    EXPECT_EQ(prefs.GetString(UserData::BACKUP_KEY), "42") << "the next save keeps it";
}

// One member of the wrong type costs that member only; the text is kept aside, since the
// member's value is lost to the record.
TEST(SaveRecord, AWrongTypedMemberCostsOnlyThatMember) {
    // A lost member falls back to its default: level 1, cash 20, outfit A001. In the third case
    // the 5 is dropped from the list and WG001 is appended, because the default weapon is equipped
    // and must be owned. In the last, a string in place of the list gives the default list.
    struct Case {
        const char* text;
        int level, cash;
        std::string outfit;
        std::vector<std::string> owned;
    } cases[] = {
        {R"({"level":4,"cash":70,"sound":"yes","equippedOutfit":"A003","collectedSkin":["A001","WG001","A003"]})",
         4,
         70,
         "A003",
         {"A001", "WG001", "A003"}},
        {R"({"cash":70,"level":{"n":9}})", 1, 70, "A001", {"A001", "WG001"}},
        {R"({"cash":70,"collectedSkin":["A001",5,"A002"]})", 1, 70, "A001", {"A001", "A002", "WG001"}},
        {R"({"cash":"lots","level":6,"collectedSkin":"A002"})", 6, 20, "A001", {"A001", "WG001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestWorld world;
        Prefs& prefs = world.GetEngine().GetPrefs();
        prefs.SetString("data", c.text);
        LogCapture log;
        const UserData d = UserData::Load();
        EXPECT_EQ(d.level, c.level);
        EXPECT_EQ(d.cash, c.cash);
        EXPECT_EQ(d.equippedOutfit, c.outfit);
        EXPECT_EQ(d.collectedSkin, c.owned);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "wrong type"));
        EXPECT_EQ(prefs.GetString(UserData::BACKUP_KEY), c.text);
    }
}

// Whatever the record says, the equipped outfit and weapon are owned.
TEST(SaveRecord, EquippedItemsAreOwned) {
    TestWorld world;
    world.GetEngine().GetPrefs().SetString(
        "data", R"({"equippedOutfit":"A004","equippedWeapon":"WG003","collectedSkin":["A001","WG001"]})");
    LogCapture log;
    const UserData d = UserData::Load();
    EXPECT_EQ(d.equippedOutfit, "A004");
    EXPECT_EQ(d.equippedWeapon, "WG003");
    // Missing equipped ids are appended after the owned ones, the outfit first and then the
    // weapon.
    EXPECT_EQ(d.collectedSkin, (std::vector<std::string>{"A001", "WG001", "A004", "WG003"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not owned"));
}

// The store cannot hold an object or a list; the record's text under "data" as one is kept aside
// as it stood, like unreadable text, and the next save does not lose it.
TEST(SaveRecord, AnObjectWhereTheRecordShouldBeIsKeptAside) {
    testing_support::TempDir dir;
    // The file is written before any engine opens it, because SetString could only store text. The
    // temporary stream closes at the end of the statement, so the content is complete when the
    // engine reads it.
    std::ofstream(dir.Path() / "prefs.json") << R"({"data": {"level": 3, "cash": 70}})";
    EngineConfig cfg{std::filesystem::path(SLOWFIRE_SOURCE_ASSETS), dir.Path()};
    {
        Engine e(cfg);
        LogCapture log;
        EXPECT_EQ(UserData::Load(), UserData{});
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is not text"));
        UserData{}.Save();
        ASSERT_TRUE(e.GetPrefs().Flush());
    }
    Engine again(cfg);
    // Both sides are parsed before comparing, so spacing and member order in the kept text do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(again.GetPrefs().GetString(UserData::BACKUP_KEY)),
              nlohmann::json::parse(R"({"level": 3, "cash": 70})"));
}

// Stored values that would lock the player out are put back in range on load, with an error
// line, and the next save repairs the record.
TEST(SaveRecord, ValuesThatWouldLockThePlayerOutAreRepaired) {
    // Levels are raised to at least 1 and cash to at least 0, with an error line. A latestLevel
    // below level is accepted as it is. Too large a number is cut to the int maximum without that
    // line, while -1e10 is still below 1 after the cut and so counts as repaired.
    struct Case {
        const char* text;
        int level, latestLevel, cash;
        bool repaired;
    } cases[] = {
        {R"({"level":0})", 1, 1, 20, true},
        {R"({"level":-5,"latestLevel":-9})", 1, 1, 20, true},
        {R"({"level":7,"latestLevel":3})", 7, 3, 20, false},
        {R"({"cash":-40})", 1, 1, 0, true},
        {R"({"level":4,"latestLevel":6,"cash":12})", 4, 6, 12, false},
        {R"({"cash":1e10,"level":1e300})", 2147483647, 1, 2147483647, false},  // clamped to int
        {R"({"cash":-1e300,"latestLevel":-1e10})", 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestWorld world;
        world.GetEngine().GetPrefs().SetString("data", c.text);
        LogCapture log;
        const UserData d = UserData::Load();
        EXPECT_EQ(d.level, c.level);
        EXPECT_EQ(d.latestLevel, c.latestLevel);
        EXPECT_EQ(d.cash, c.cash);
        EXPECT_EQ(log.Contains(LogLevel::Error, "out of range; repaired"), c.repaired);
    }
}

TEST(SaveRecord, AnEquippedIdTheCatalogueLacksFallsBackToAnItemItHolds) {
    // An id the catalogue lacks becomes the default if the catalogue has it, otherwise the
    // catalogue's first item: A099 becomes A001 in the first case, while WG099 becomes WT001 in
    // the third, where WG001 is missing.
    struct Case {
        const char *outfit, *weapon;
        std::vector<std::string> outfits, weapons;
        const char *wornOutfit, *wornWeapon;
    } cases[] = {
        {"A099", "WG001", {"A001", "A002"}, {"WG001"}, "A001", "WG001"},  // the default when it is there
        {"A001", "WG001", {"A002", "A003"}, {"WG001"}, "A002", "WG001"},  // the default itself is gone
        {"A099", "WG099", {"A003"}, {"WT001", "WG002"}, "A003", "WT001"},
        {"A002", "WG002", {"A002"}, {"WG002"}, "A002", "WG002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outfit) + " " + c.weapon);
        UserData d;
        d.equippedOutfit = c.outfit;
        d.equippedWeapon = c.weapon;
        d.RepairIds(c.outfits, c.weapons);
        EXPECT_EQ(d.equippedOutfit, c.wornOutfit);
        EXPECT_EQ(d.equippedWeapon, c.wornWeapon);
        // The item worn afterwards must also be owned. A new record owns just A001 and WG001, so a
        // result such as A002 has to be added to the list.
        for (const char* id : {c.wornOutfit, c.wornWeapon})
            EXPECT_NE(std::find(d.collectedSkin.begin(), d.collectedSkin.end(), id), d.collectedSkin.end()) << id;
    }
}

TEST(VantorLog, InfoAndWarningOnlyInDebugBuildsErrorsAlways) {
    LogCapture log;
    // The flag is static and shared with other tests. It is put back before the ASSERT below,
    // which would leave the function early on failure.
    const bool was = Vantor::isDebugBuild;
    Vantor::isDebugBuild = false;
    Vantor::Log("hidden");
    Vantor::LogWarning("hidden too");
    Vantor::LogError("shown");
    Vantor::isDebugBuild = true;
    Vantor::Log(42);
    Vantor::LogWarning(true);
    Vantor::isDebugBuild = was;
    // Three of the five calls get through: the error, then 42 and the warning once the flag is on.
    // A bool is logged as "True", with a capital.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[1].text, "42");
    EXPECT_EQ(log.Lines()[2].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[2].text, "True");
}

}  // namespace
