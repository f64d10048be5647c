/*
 * Checks whole runs and the report they write. The report tests fill a frame-time histogram and
 * the process-wide list of report sections, then read back percentiles and JSON. The scene tests
 * write a start scene into a temporary directory and either load it into a test world or run a
 * complete App on it, headless, from parsed arguments. AwakeProbe links the two sides: it notes
 * its label on waking, which shows what the fields held at that moment and how often the scene
 * woke.
 */
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/App.h"
#include "platform/app/RunReport.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/RegisterRender.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

// Records what its stored fields hold when it wakes.
class AwakeProbe : public Component {
public:
    std::string label;
    Ref<SceneObject> peer;
    static void Fields(FieldSink& f) {
        // The names given here are the keys used by the scene JSON and by the override
        // AwakeProbe.label=..., so they have to change together.
        f("label", &AwakeProbe::label);
        f("peer", &AwakeProbe::peer);
    }
    void Awake() override { seen.push_back(label); }
    // Shared by all instances and kept between runs in one process, so it must be cleared before a
    // run whose entries are counted.
    static inline std::vector<std::string> seen;
};

// The probe names its peer by text, "Main Camera", which loading has to turn into a reference to
// that object.
constexpr const char* kStartScene = R"({"name": "Start", "children": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -6], "components": [{"type": "Camera"}]},
    {"name": "Service", "components": [{"type": "AwakeProbe", "label": "from file", "peer": "Main Camera"}]},
    {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Box"}]}]})";

std::filesystem::path WriteAssets(const TempDir& dir, const std::string& startScene) {
    std::filesystem::create_directories(dir.Path() / "Scenes");
    std::filesystem::create_directories(dir.Path() / "Resources");
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // caller loads it. Writing again replaces the earlier scene.
    std::ofstream(dir.Path() / "Scenes/Start.json") << startScene;
    return dir.Path();
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    // With exceptions switched off, a missing or malformed file yields a discarded value, which
    // the caller's is_object() check turns into a test failure.
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

// Nearest-rank percentiles from the histogram: never below the exact value and at most one
// bin (1 %) above it; the maximum is exact.
TEST(RunReport, PercentilesByNearestRank) {
    // Nearest rank takes the sorted value at position ceil(p * n). For 1, 2, 3, 4 the median is
    // number 2, so 2, and p95 is number ceil(3.8) = 4, so 4. In the row with odd inputs, zero,
    // negative and NaN count as 0, which gives 0, 0, 0, 5e9: the median is 0 and p95 is already
    // 5e9.
    struct Case {
        const char* name;
        std::vector<double> ms;
        FrameTimePercentiles expected;  // exact nearest-rank values
    } cases[] = {
        {"none", {}, {0, 0, 0, 0}},
        {"one", {7}, {7, 7, 7, 7}},
        {"four", {4, 1, 3, 2}, {2, 4, 4, 4}},
        {"a hundred",
         [] {
             std::vector<double> v;
             // Added from largest to smallest, so the result cannot lean on sorted input.
             for (int i = 100; i >= 1; --i) v.push_back(i);
             return v;
         }(),
         {50, 95, 99, 100}},
        {"zero, negative, NaN and a huge time", {0, -3, std::nan(""), 5e9}, {0, 5e9, 5e9, 5e9}},
        {"sub-microsecond times", {0.0001, 0.0002, 0.0004}, {0.0002, 0.0004, 0.0004, 0.0004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTimeHistogram h;
        for (double v : c.ms) h.Add(v);
        const FrameTimePercentiles p = h.Percentiles();
        const std::pair<double, double> got[] = {
            {p.p50, c.expected.p50}, {p.p95, c.expected.p95}, {p.p99, c.expected.p99}};
        for (const auto& [value, exact] : got) {
            EXPECT_GE(value, exact);
            // One bin of growth is allowed above the exact value. For an exact 0 that product is 0
            // as well, so MIN_MS sets the allowance for the smallest times.
            EXPECT_LE(value, std::max(exact * FrameTimeHistogram::GROWTH, FrameTimeHistogram::MIN_MS));
        }
        EXPECT_DOUBLE_EQ(p.max, c.expected.max);
    }
}

// A slow tail shows in p99 however many fast frames came before it.
TEST(RunReport, ASlowTailShowsAfterMillionsOfFrames) {
    FrameTimeHistogram h;
    // In each hundred frames 98 are fast and 2 take 250 ms. Sorted, the fast ones fill the first
    // 1,960,000 places and p99 is place 1,980,000, inside the slow tail. The fast times run evenly
    // from 16.0 to 16.6, which puts the median at 16.3.
    for (int i = 0; i < 2'000'000; ++i) h.Add(i % 100 < 98 ? 16.0 + (i % 7) * 0.1 : 250.0);
    EXPECT_EQ(h.Count(), 2'000'000u);
    const FrameTimePercentiles p = h.Percentiles();
    EXPECT_NEAR(p.p50, 16.3, 16.3 * 0.01);
    EXPECT_NEAR(p.p99, 250.0, 250.0 * 0.01);
    EXPECT_DOUBLE_EQ(p.max, 250.0);
}

TEST(RunReport, CoreFieldsAndSections) {
    // Sections outlive a test, so they are cleared here and again at the end to keep them out of
    // other reports.
    ReportSections::Clear();
    ReportSections::Add("game", [] { return nlohmann::json{{"level", 3}, {"cash", 120}}; });
    ReportSections::Add("broken", []() -> nlohmann::json { throw std::runtime_error("no save record"); });
    {
        LogCapture log;
        // "frames" is one of the report's own fields, so a section of that name is refused when it
        // is added, not when the report is built.
        ReportSections::Add("frames", [] { return nlohmann::json(1); });
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"frames\" is not a usable section name"));
    }
    RunSummary s;
    s.mode = "headless";
    s.frames = 3;
    s.gameSeconds = 0.1;
    s.wallSeconds = 0.01;
    for (double ms : {1.0, 2.0, 9.0}) s.frameMs.Add(ms);
    // Capturing has to start before BuildReport, because the broken section is called, and its
    // exception logged, while the report is built.
    LogCapture log;
    const nlohmann::json j = nlohmann::json::parse(BuildReport(s));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "section \"broken\" failed: no save record"));
    EXPECT_EQ(j["mode"], "headless");
    EXPECT_EQ(j["frames"], 3);
    EXPECT_DOUBLE_EQ(j["gameSeconds"].get<double>(), 0.1);
    EXPECT_NEAR(j["frameTimeMs"]["p50"].get<double>(), 2, 2 * 0.01);
    EXPECT_DOUBLE_EQ(j["frameTimeMs"]["max"].get<double>(), 9);
    EXPECT_EQ(j["game"]["level"], 3);
    // A section that throws leaves null under its name, and the rest of the report is still
    // written.
    EXPECT_TRUE(j["broken"].is_null());
    ReportSections::Clear();
}

struct StartSceneTest : ::testing::Test {
    StartSceneTest() {
        RegisterRenderComponents();
        ComponentRegistry::Register<AwakeProbe>("AwakeProbe");
        // gtest constructs the fixture anew for each test, so each one starts with an empty
        // record.
        AwakeProbe::seen.clear();
    }
};

TEST_F(StartSceneTest, ChildrenBecomeRootsWithReferencesAndOverridesInPlaceBeforeAwake) {
    TempDir dir;
    WriteAssets(dir, kStartScene);
    TestWorld world;
    std::string error;
    auto o = ParseSceneOverride("AwakeProbe.label=from command line", error);
    ASSERT_TRUE(o);
    ASSERT_TRUE(App::LoadStartScene(world.GetEngine(), App::StartScenePath(dir.Path()), {*o}));
    world.Frames(1);
    std::vector<std::string> roots;
    for (const auto& r : world.GetScene().Roots()) roots.push_back(r->Name());
    // The file's top object "Start" is not among the roots; its children take that place, in file
    // order.
    EXPECT_EQ(roots, (std::vector<std::string>{"Main Camera", "Service", "Box"}));
    // A single entry with the overriding text proves two things: the probe woke once, and the
    // override was in place before Awake, since "from file" was never seen.
    ASSERT_EQ(AwakeProbe::seen, std::vector<std::string>{"from command line"});
    auto* probe = world.GetScene().FindObjectOfType<AwakeProbe>();
    ASSERT_TRUE(probe && probe->peer);
    // The reference still points at the camera after the children were moved up to be roots.
    EXPECT_EQ(probe->peer.Get(), world.GetScene().Find("Main Camera"));
}

TEST_F(StartSceneTest, MissingOrInvalidSceneIsLoggedNotFatal) {
    TempDir dir;
    TestWorld world;
    LogCapture log;
    // Nothing has been written to the directory yet, so this is the case of the missing file.
    EXPECT_FALSE(App::LoadStartScene(world.GetEngine(), App::StartScenePath(dir.Path()), {}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read"));
    WriteAssets(dir, "{ not json");
    EXPECT_FALSE(App::LoadStartScene(world.GetEngine(), App::StartScenePath(dir.Path()), {}));
    // Neither failed load may leave a partial scene behind.
    EXPECT_TRUE(world.GetScene().Roots().empty());
}

TEST_F(StartSceneTest, HeadlessRunStopsAtTheLimitAndWritesTheReport) {
    TempDir dir;
    WriteAssets(dir, kStartScene);
    // A headless frame advances game time by 1/30 s, so one second is 30 frames and ten frames are
    // a third of a second.
    struct Case {
        std::vector<std::string> limit;
        long long frames;
    } cases[] = {{{"--frames", "10"}, 10}, {{"--seconds", "1"}, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit[0]);
        // Both cases share one test and therefore one fixture; without this the second run would
        // find two entries.
        AwakeProbe::seen.clear();
        std::vector<std::string> args = {"--headless",
                                         "--assets",
                                         dir.Path().string(),
                                         "--data-dir",
                                         (dir.Path() / "data").string(),
                                         "--report",
                                         (dir.Path() / "r.json").string()};
        args.insert(args.end(), c.limit.begin(), c.limit.end());
        ParsedCommandLine p = ParseCommandLine(args);
        ASSERT_TRUE(p.Ok()) << p.error;
        bool sceneSeen = false;
        App app(p.options);
        // Notes during the run whether the scene was there when the callback came. The flag is
        // captured by reference, so it has to stay alive until Run returns.
        app.onSceneLoaded = [&](Engine& e) { sceneSeen = e.GetScene().Find("Box") != nullptr; };
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(sceneSeen);
        EXPECT_EQ(app.GetEngine()->frameCount, static_cast<uint64_t>(c.frames));
        const nlohmann::json j = ReadJson(dir.Path() / "r.json");
        ASSERT_TRUE(j.is_object());
        EXPECT_EQ(j["mode"], "headless");
        EXPECT_EQ(j["frames"], c.frames);
        EXPECT_NEAR(j["gameSeconds"].get<double>(), c.frames / 30.0, 1e-6);
        // Real time depends on the machine, so only its sign is checked.
        EXPECT_GE(j["wallSeconds"].get<double>(), 0);
        for (const char* k : {"p50", "p95", "p99", "max"}) EXPECT_TRUE(j["frameTimeMs"][k].is_number()) << k;
        EXPECT_EQ(AwakeProbe::seen.size(), 1u);
    }
}

TEST_F(StartSceneTest, ScreenshotWithoutAWindowFailsTheRun) {
    TempDir dir;
    WriteAssets(dir, kStartScene);
    ParsedCommandLine p =
        ParseCommandLine({"--headless", "--frames", "2", "--assets", dir.Path().string(), "--data-dir",
                          (dir.Path() / "data").string(), "--screenshot", (dir.Path() / "s.png").string()});
    ASSERT_TRUE(p.Ok());
    LogCapture log;
    App app(p.options);
    // A screenshot that cannot be taken shows in the exit code, even though the frame limit itself
    // was reached normally.
    EXPECT_EQ(app.Run(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no window in a headless run"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "s.png"));
}

namespace {

// Game time stands still while the game is in the background; the --seconds limit then counts
// the frames' real length, so the run still ends (--frames 1000 only catches a run that would not).
TEST_F(StartSceneTest, ASecondsLimitEndsARunThatIsPausedByItsInputScript) {
    TempDir dir;
    WriteAssets(dir, kStartScene);
    // The limit of 2 s is 60 frames in both rows. Paused at 0.5 for good, game time stays at 0.5;
    // paused from 0.5 to 1.0, it gains another second after the return and ends at 1.5.
    struct Case {
        const char* name;
        std::string script;
        double gameSeconds;
    } cases[] = {
        {"ends in the background", R"({"t": 0.5, "pause": true})", 0.5},
        {"back from the background", "{\"t\": 0.5, \"pause\": true}\n{\"t\": 1.0, \"pause\": false}", 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the file again empties it, so the second run does not replay the first row's
        // events.
        std::ofstream(dir.Path() / "input.jsonl") << c.script << "\n";
        ParsedCommandLine p = ParseCommandLine(
            {"--headless", "--assets", dir.Path().string(), "--data-dir", (dir.Path() / "data").string(), "--input",
             (dir.Path() / "input.jsonl").string(), "--seconds", "2", "--frames", "1000"});
        ASSERT_TRUE(p.Ok()) << p.error;
        App app(p.options);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.GetEngine()->frameCount, 60u);
        // The tolerance of one and a half frames leaves room for the pause to take hold a frame
        // earlier or later.
        EXPECT_NEAR(app.GetEngine()->gameTime, c.gameSeconds, 1.5 / 30);
    }
}

}  // namespace
