/*
 * Builds small scenes from JSON, steps them one frame at a time and reads the frame the render
 * system built last, to check line geometry, the choice of post-process profile and the UI list. A
 * change to a component reaches the frame only when the world steps again, so frame checks follow
 * a Frames(1) call. The colour grading is tested apart from this, as plain arithmetic on a profile
 * without a world. Tests that load profiles write the JSON files first and then construct the
 * world on their folder.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

// Unrotated and ten units back, so it looks along +Z at the origin. The line test depends on that
// direction for the axis along which a segment widens.
constexpr const char* kCamera = R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [{"type": "Camera"}]})";

struct FrameTest : ::testing::Test {
    // The world member already exists when this body runs; what matters is that the component
    // types are registered before a test body calls FromJson.
    FrameTest() { RegisterRenderComponents(); }
    // For fixtures whose world reads assets from a folder, which has to be filled before this
    // constructor is called.
    explicit FrameTest(std::filesystem::path assets) : world(std::move(assets)) { RegisterRenderComponents(); }
    RenderSystem& Render() { return world.GetEngine().GetSystem<RenderSystem>(); }
    const RenderFrame& Frame() { return Render().LastFrame(); }
    TestWorld world;
};

}  // namespace

TEST_F(FrameTest, LinePositionsAndSpace) {
    world.FromJson(kCamera);
    SceneObject* o = world.FromJson(R"({"name": "Laser", "position": [1, 2, 3], "components": [
        {"type": "LineRenderer", "useWorldSpace": false, "width": 0.2, "positions": [[0, 0, 0], [0, 0, 1]]}]})");
    auto* line = o->GetComponent<LineRenderer>();
    ASSERT_EQ(line->PositionCount(), 2);
    // Local (0, 0, 1) plus the object's position (1, 2, 3) gives (1, 2, 4).
    EXPECT_EQ(line->WorldPositions()[1], Vec3(1, 2, 4));

    // Growing keeps the existing points and fills the new one with zero.
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vec3(0.0f));
    line->SetPosition(2, {0, 5, 1});
    EXPECT_EQ(line->GetPosition(2), Vec3(0, 5, 1));
    {
        LogCapture log;
        // With three points the last valid index is 2. Writing to 3 logs a warning and does not
        // grow the line.
        line->SetPosition(3, {9, 9, 9});
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "SetPosition(3) outside 0..2"));
    }
    EXPECT_EQ(line->PositionCount(), 3);

    world.Frames(1);
    EXPECT_EQ(Frame().lineCount, 1);
    EXPECT_EQ(Frame().lineTriangles.size(), 2u * 6);  // two segments, one quad each

    // The object's position (1, 2, 3) no longer applies, so the vertices below have to lie at z =
    // 0. SetPositions also replaces the count: three points become two, leaving one quad of six
    // vertices.
    line->useWorldSpace = true;
    line->SetPositions({{-1, 0, 0}, {1, 0, 0}});
    world.Frames(1);
    ASSERT_EQ(Frame().lineTriangles.size(), 6u);
    // A horizontal segment seen from -Z widens along Y by exactly its width.
    float lo = 1e9f, hi = -1e9f;
    for (const ColorVertex& v : Frame().lineTriangles) {
        lo = std::min(lo, v.position.y);
        hi = std::max(hi, v.position.y);
        EXPECT_NEAR(v.position.z, 0, 1e-5f);
    }
    EXPECT_NEAR(hi - lo, 0.2f, 1e-5f);

    // A single point has no segment, so the line is not counted at all.
    line->SetPositionCount(1);
    world.Frames(1);
    EXPECT_EQ(Frame().lineCount, 0);
    // Back to two points, so that only the disabled state can explain the zero count.
    line->SetPositionCount(2);
    line->SetEnabled(false);
    world.Frames(1);
    EXPECT_EQ(Frame().lineCount, 0);
}

TEST(PostProcessProfileGrade, Formulas) {
    struct Case {
        const char* what;
        PostProcessProfile p;
        Vec3 in, out;
    } cases[] = {
        {"identity", {}, {0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f}},
        {"exposure +1 doubles",
         [] {
             PostProcessProfile p;
             p.exposure = 1;
             return p;
         }(),
         {0.1f, 0.2f, 0.3f},
         {0.2f, 0.4f, 0.6f}},
        {"saturation 0 greys",
         [] {
             // Pure red falls to its luminance, 0.2126 by the Rec. 709 weights, in all three
             // channels.
             PostProcessProfile p;
             p.saturation = 0;
             return p;
         }(),
         {1, 0, 0},
         Vec3(0.2126f)},
        {"contrast 2 around mid grey",
         [] {
             // Distances from 0.5 double: 0.75 becomes 0.5 + 0.25 * 2 = 1 and 0.25 becomes 0.
             PostProcessProfile p;
             p.contrast = 2;
             return p;
         }(),
         {0.5f, 0.75f, 0.25f},
         {0.5f, 1, 0}},
        {"tint multiplies",
         [] {
             PostProcessProfile p;
             p.tint = {1, 0.5f, 0, 1};
             return p;
         }(),
         {0.8f, 0.8f, 0.8f},
         {0.8f, 0.4f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 g = c.p.Grade(c.in);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(g[k], c.out[k], 1e-5f);
    }
}

// A base, so the folder exists before the world that reads it.
struct AssetFolder {
    TempDir assets;
};

// The order of the bases matters: AssetFolder is constructed before FrameTest and destroyed after
// it, so the folder outlives the world that uses it.
struct PostProcessAssetTest : AssetFolder, FrameTest {
    static std::filesystem::path MakeAssets(const TempDir& dir) {
        std::filesystem::create_directories(dir.Path() / "Resources/PostProcessing");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the world is made.
        std::ofstream(dir.Path() / "Resources/PostProcessing/Night.json")
            << R"({"exposure": -1, "saturation": 0.5, "vignette": 0.4})";
        // Valid JSON, but with a string where the field needs a number.
        std::ofstream(dir.Path() / "Resources/PostProcessing/Broken.json") << R"({"exposure": "dark"})";
        return dir.Path();
    }
    // MakeAssets runs while the argument is evaluated: after the folder exists, before the world
    // does.
    PostProcessAssetTest() : FrameTest(MakeAssets(assets)) {}
};

TEST_F(PostProcessAssetTest, ProfileFromTemplateIsReplacedAtRunTime) {
    SceneObject* cam = world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "components": [
        {"type": "Camera"}, {"type": "PostProcessVolume", "profile": "PostProcessing/Night"}]})");
    world.Frames(1);
    ASSERT_TRUE(Frame().postProcess);
    EXPECT_FLOAT_EQ(Frame().post.exposure, -1);
    EXPECT_FLOAT_EQ(Frame().post.saturation, 0.5f);
    EXPECT_FLOAT_EQ(Frame().post.vignette, 0.4f);

    auto day = std::make_shared<PostProcessProfile>();
    day->exposure = 0.5f;
    auto* volume = cam->GetComponent<PostProcessVolume>();
    volume->SetProfile(day);
    world.Frames(1);
    EXPECT_FLOAT_EQ(Frame().post.exposure, 0.5f);
    // The default 1, not Night's 0.5: the new profile replaces the old one whole, without merging.
    EXPECT_FLOAT_EQ(Frame().post.saturation, 1.0f);

    // Another volume elsewhere does not beat the camera's own.
    SceneObject* other = world.FromJson(
        R"({"name": "Zone", "components": [{"type": "PostProcessVolume", "profile": "PostProcessing/Night"}]})");
    world.Frames(1);
    EXPECT_FLOAT_EQ(Frame().post.exposure, 0.5f);
    // A volume without a profile no longer counts, so the Zone volume takes over with Night's
    // exposure of -1.
    volume->SetProfile(nullptr);
    world.Frames(1);
    EXPECT_FLOAT_EQ(Frame().post.exposure, -1);
    other->SetActive(false);
    world.Frames(1);
    EXPECT_FALSE(Frame().postProcess);
    EXPECT_FALSE(static_cast<NullRenderBackend&>(Render().Backend()).Last().postProcess);

    LogCapture log;
    // One bad field does not fail the load: the profile is still returned, with exposure at its
    // default 0.
    EXPECT_EQ(world.GetEngine().GetResources().Load<PostProcessProfile>("PostProcessing/Broken")->exposure, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad value for \"exposure\""));
}

TEST_F(FrameTest, UIListComesFromTheInstalledSource) {
    UIDrawList list;
    list.commands.push_back({nullptr, {{{0, 0}, {0, 0}, {}}, {{10, 0}, {1, 0}, {}}, {{0, 10}, {0, 1}, {}}}});
    // The frame carries this very pointer, not a copy. The list is a local that dies before the
    // fixture's world, so it has to stay alive while the source is installed.
    Render().SetUIDrawListSource([&list] { return &list; });
    world.Frames(1);
    EXPECT_EQ(Frame().ui, &list);
    EXPECT_EQ(static_cast<NullRenderBackend&>(Render().Backend()).Last().uiCommands, 1);
    Render().SetUIDrawListSource(nullptr);
    world.Frames(1);
    EXPECT_EQ(Frame().ui, nullptr);
}
