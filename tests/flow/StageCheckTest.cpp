/*
 * Builds a small valid stage as JSON, breaks one thing in it at a time, and checks that the stage
 * checker reports that fault against the right file and entry. The stage comes in two halves: a
 * placement file whose key table maps numbers to template paths, and the root template that one of
 * those keys names. The fixture writes the root into a temporary copy of the assets before it
 * hands the placement text to the checker, since the checker finds templates on disk. The last
 * tests leave the small stage and run the shipped files through the checker and the loader.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/StageFile.h"
#include "flow/StageCheck.h"
#include "scripting/Commanders.h"
#include "support/GameWorld.h"
#include "support/TempDir.h"

using namespace platform;
using nlohmann::json;
using testing_support::GameWorld;
using testing_support::TempDir;

namespace {

// A small stage that passes: a root with start, aim window, enemy shot, jump and finish zones,
// and three ground pieces under the route.
json GoodRoot() {
    // The commander is taken by value, so the type can be added without touching the caller's
    // JSON. It goes second in the components, after the collider, and ZoneOf relies on that place.
    auto zone = [](const char* name, float x, json commander) {
        commander["type"] = "Commander";
        return json{{"name", name},
                    {"position", {x, 1.5, 0}},
                    {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 3, 8}}}, commander}}};
    };
    // The route runs along x: zones at 0, 10, 26, 30 and 50, with the jump at 30 landing at 38,
    // before the finish. The start zone is 2 wide around x 0, so it spans -1 to 1 and holds the
    // stand. Moving any of these can break an order rule that a fault case below tests.
    return json{
        {"name", "Root"},
        {"components", {{{"type", "Commanders"}, {"agentStand", "AgentStand"}}}},
        {"children",
         {{{"name", "AgentStand"}, {"position", {0, 0.05, 0}}, {"components", {{{"type", "Commander"}}}}},
          zone("StartZone", 0, {{"commands", {{{"anim", "START_GAME"}}}}}),
          {{"template", "Prefabs/Enemies/Enemy"}, {"name", "Enemy"}, {"position", {20, 0, 0}}},
          {{"name", "Window"}, {"position", {10, 3, 0}}, {"components", {{{"type", "MetaTarget"}}}}},
          zone("Aim", 10, {{"metaTarget", "Window"}, {"commands", {{{"anim", "AIM_FRONT"}}, {{"anim", "OPEN_AIM"}}}}}),
          zone("Shoot", 26, {{"commands", {{{"anim", "ENEMY_SHOOT"}, {"destination", "Enemy"}}}}}),
          zone(
              "Jump", 30,
              {{"commands",
                {{{"anim", "JUMP"}, {"destination", "Land"}, {"fValue", 3}, {"fTime", 0.6}, {"strValue", "IsJump"}}}}}),
          {{"name", "Land"}, {"position", {38, 0, 0}}},
          zone("FinishZone", 50, {{"commands", {{{"anim", "FINISH_GAME"}}}}})}}};
}

// Placement files hold thousandths, so a position of 10 is written as 10000 and a scale of 1 as
// 1000. Templates use plain units.
json Vector(float x, float y, float z) { return {{"x", x * 1000}, {"y", y * 1000}, {"z", z * 1000}}; }

// Faults count entries from 1: the root is entry 1 and the ground pieces at x 10, 30 and 50 are
// entries 2 to 4.
json GoodStage() {
    json objs = json::array();
    objs.push_back({{"k", 1}, {"p", Vector(0, 0, 0)}, {"s", Vector(1, 1, 1)}, {"r", Vector(0, 0, 0)}});
    for (float x : {10.0f, 30.0f, 50.0f})
        objs.push_back({{"k", 2}, {"p", Vector(x, 0, 0)}, {"s", Vector(1, 1, 1)}, {"r", Vector(0, 0, 0)}});
    return {{"l", "Test"}, {"objs", objs}, {"ds", "1;Test/Root|2;Prefabs/Stage/Ground"}};
}

// The children of the root by name.
json& Child(json& root, const std::string& name) {
    // Looks at direct children and returns a reference into the root, so callers edit the stage in
    // place.
    for (json& c : root["children"])
        if (c["name"] == name) return c;
    // A mistyped name stops the test here, where otherwise a break would be applied to nothing.
    throw std::runtime_error("no child " + name);
}
// Use it on children made by zone(): on others, index 1 is no commander, and the non-const
// operator[] may add an empty entry without complaint.
json& ZoneOf(json& root, const std::string& name) { return Child(root, name)["components"][1]; }

// One copy of the assets serves the whole suite. Tests share its Root.json, so each must write the
// root it needs before checking.
class StageCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        assets_ = new TempDir;
        std::filesystem::copy(std::filesystem::path(SLOWFIRE_SOURCE_ASSETS) / "Resources",
                              assets_->Path() / "Resources", std::filesystem::copy_options::recursive);
        // An ofstream does not create directories, so the folder for Test/Root must exist before
        // the first check.
        std::filesystem::create_directories(assets_->Path() / "Resources" / "Test");
    }
    static void TearDownTestSuite() {
        delete assets_;
        assets_ = nullptr;
    }
    void SetUp() override { RegisterAllComponents(); }

    // Non-empty text replaces the stage, which allows input that is not valid JSON; empty text
    // means the stage is dumped.
    std::vector<StageFault> Check(const json& stage, const json& root, const std::string& text = {}) {
        // The temporary stream closes at the end of this statement, so the root is fully on disk
        // before the checker reads it.
        std::ofstream(assets_->Path() / "Resources" / "Test" / "Root.json") << root.dump(1);
        return StageCheck::CheckText(assets_->Path(), text.empty() ? stage.dump() : text, "broken.txt");
    }

    static TempDir* assets_;
};
TempDir* StageCheckTest::assets_ = nullptr;

// No faults give an empty string, so comparing with "" prints the faults themselves when a test
// fails.
std::string Report(const std::vector<StageFault>& faults) {
    std::string out;
    for (const StageFault& f : faults) out += StageCheck::Format(f) + "\n";
    return out;
}

// The baseline for the table below: if the unbroken stage had faults, a case could match one it
// did not cause.
TEST_F(StageCheckTest, TheSmallStagePasses) { EXPECT_EQ(Report(Check(GoodStage(), GoodRoot())), ""); }

// Each broken file is reported with its file and the entry that holds the fault.
TEST_F(StageCheckTest, EachFaultIsReportedWithItsFileAndEntry) {
    // A break in objs[2] is expected at entry 3. A break inside the root template counts against
    // entry 1, which places it, and a missing finish belongs to the whole file, entry 0. The 1e300
    // case is finite as a double but far beyond a float's largest value, about 3.4e38.
    struct Case {
        const char* fault;
        std::function<void(json& stage, json& root)> breakIt;
        int entry;
        const char* says;
    } cases[] = {
        {"unknown key in the file", [](json& s, json&) { s["objs"][2]["q"] = 1; }, 3, "unknown key \"q\""},
        {"unknown key in a template", [](json&, json& r) { ZoneOf(r, "Jump")["speed"] = 2; }, 1,
         "unknown field \"speed\""},
        {"template path that does not resolve", [](json& s, json&) { s["ds"] = "1;Test/Root|2;Prefabs/Stage/Nope"; }, 2,
         "Prefabs/Stage/Nope"},
        {"key the table does not name", [](json& s, json&) { s["objs"][3]["k"] = 7; }, 4, "key 7"},
        {"command target that resolves to nothing",
         [](json&, json& r) { ZoneOf(r, "Shoot")["commands"][0]["destination"] = "Nobody"; }, 1, "resolves to nothing"},
        {"command target without the component it needs",
         [](json&, json& r) { ZoneOf(r, "Shoot")["commands"][0]["destination"] = "Land"; }, 1, "has no Enemy"},
        {"zone whose aim window marker is missing", [](json&, json& r) { ZoneOf(r, "Aim").erase("metaTarget"); }, 1,
         "no aim window marker"},
        {"no start point", [](json&, json& r) { r["components"][0]["agentStand"] = ""; }, 1, "no start point"},
        {"no start zone at the start point", [](json&, json& r) { Child(r, "StartZone")["position"][0] = 8; }, 1,
         "no start point"},
        {"no finish", [](json&, json& r) { ZoneOf(r, "FinishZone")["commands"][0]["anim"] = "NONE"; }, 0, "no finish"},
        {"a zone past the finish", [](json&, json& r) { Child(r, "FinishZone")["position"][0] = 28; }, 1,
         "zones out of order"},
        {"a leap landing behind its zone", [](json&, json& r) { Child(r, "Land")["position"][0] = 25; }, 1,
         "zones out of order"},
        {"negative time", [](json&, json& r) { ZoneOf(r, "Jump")["commands"][0]["fTime"] = -1; }, 1, "negative time"},
        {"scale 0 in the file", [](json& s, json&) { s["objs"][1]["s"]["y"] = 0; }, 2, "scale 0"},
        {"scale 0 in a template",
         [](json&, json& r) {
             // Land has no scale of its own, so this adds the key; a zero on one axis is enough.
             Child(r, "Land")["scale"] = {1, 0, 1};
         },
         1, "scale 0"},
        {"a number that is not finite", [](json& s, json&) { s["objs"][2]["p"]["x"] = 1e300; }, 3,
         "not a finite number"},
        {"enemy standing on nothing", [](json&, json& r) { Child(r, "Enemy")["position"][1] = 2.4; }, 1,
         "standing on nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Fresh copies for each case, so breaks do not pile up.
        json stage = GoodStage(), root = GoodRoot();
        c.breakIt(stage, root);
        const std::vector<StageFault> faults = Check(stage, root);
        ASSERT_FALSE(faults.empty());
        bool found = false;
        // One break may raise several faults, so one match is enough, but file, entry and message
        // must all fit the same fault.
        for (const StageFault& f : faults)
            found |= f.file == "broken.txt" && f.entry == c.entry && f.message.find(c.says) != std::string::npos;
        EXPECT_TRUE(found) << Report(faults);
    }
}

TEST_F(StageCheckTest, TextThatIsNoStageRecordIsOneFaultOfTheWholeFile) {
    // The array is cut off, so the text cannot be parsed; the empty stage argument goes unused.
    const std::vector<StageFault> faults = Check({}, GoodRoot(), "{\"objs\": [");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].entry, 0);
    // Entry 0 is left out of the formatted line, which otherwise has "entry N: " after the file
    // name.
    EXPECT_EQ(StageCheck::Format(faults[0]), "broken.txt: not a JSON stage record");
}

TEST_F(StageCheckTest, TheRunExitsNonZeroOnAFaultAndNamesTheFile) {
    const std::filesystem::path good = assets_->Path() / "good.txt", bad = assets_->Path() / "bad.txt";
    // This test calls Run without going through Check, so it writes the sound root itself.
    std::ofstream(assets_->Path() / "Resources" / "Test" / "Root.json") << GoodRoot().dump();
    std::ofstream(good) << GoodStage().dump();
    json broken = GoodStage();
    // Index 1 is the first ground piece, reported as entry 2 below.
    broken["objs"][1]["s"]["x"] = 0;
    std::ofstream(bad) << broken.dump();
    std::ostringstream out;
    EXPECT_EQ(StageCheck::Run(assets_->Path(), {good}, out), 0) << out.str();
    // Empties the buffer, so the searches below see the second run's output alone.
    out.str("");
    EXPECT_EQ(StageCheck::Run(assets_->Path(), {good, bad}, out), 1);
    EXPECT_NE(out.str().find(bad.string() + ": entry 2: "), std::string::npos) << out.str();
    // A good file checked beside a bad one must not get a fault line.
    EXPECT_EQ(out.str().find(good.string() + ":"), std::string::npos) << out.str();
}

// The twenty shipped stages: each passes the checker and has a stage root of its own.
TEST(ShippedStages, EveryShippedStagePassesTheChecker) {
    // A plain TEST does not run the fixture's SetUp, so the components are registered here.
    RegisterAllComponents();
    const std::filesystem::path assets(SLOWFIRE_SOURCE_ASSETS);
    const std::vector<std::filesystem::path> files = StageCheck::ShippedFiles(assets);
    // Without this count, an empty list would pass the loop having checked nothing.
    ASSERT_EQ(files.size(), static_cast<size_t>(TOTAL_STAGE));
    for (const auto& file : files) EXPECT_EQ(Report(StageCheck::CheckFile(assets, file)), "");
}

// A level past the last stage replays one of the first nineteen, drawn from the engine's seeded source.
TEST(ShippedStages, ALevelPastTwentyLoadsOneOfTheFirstNineteen) {
    // Each call builds its own world, so both draws start from the same engine state. The result
    // is the stage root's name, or "none" if no root appears within 900 frames.
    auto load = [](int level) {
        GameWorld w(std::filesystem::path{}, false);
        w.game->LoadStage(level);
        for (int i = 0; i < 900 && !w.game->commanders; ++i) w.Frames(1);
        return w.game->commanders ? w.game->commanders->GetSceneObject().Name() : std::string("none");
    };
    const std::string first = load(23);
    // Must stop the test on failure, since stoi throws when no number follows.
    ASSERT_EQ(first.rfind("Stage", 0), 0u) << first;
    // Drops the five letters of "Stage", so "Stage12" gives 12. The range check therefore relies
    // on shipped roots being named after their file number.
    const int file = std::stoi(first.substr(5));
    EXPECT_GE(file, 1);
    EXPECT_LE(file, TOTAL_STAGE - 1);
    EXPECT_EQ(load(23), first);  // the same seed draws the same file
}

}  // namespace
