// The streak behind moving things and the view shake: what they draw and what they leave alone.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

struct TrailTest : ::testing::Test {
    TrailTest() {
        RegisterRenderComponents();
        cam = world.FromJson(
            R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})");
    }
    RenderSystem& Render() { return world.GetEngine().GetSystem<RenderSystem>(); }
    TestWorld world;
    SceneObject* cam = nullptr;
};

}  // namespace

// A trail moving at 30 units per second with a 0.1 s life spans about 3 units behind the
// object, wide at the head and thin at the tail; stopped, it shrinks away.
TEST_F(TrailTest, FollowsTheObjectForItsTimeThenShrinks) {
    SceneObject* o = world.FromJson(R"({"name": "Shot", "components": [{"type": "TrailRenderer", "time": 0.1,
        "startWidth": 0.2, "endWidth": 0.0, "minVertexDistance": 0.01}]})");
    auto* trail = o->GetComponent<TrailRenderer>();
    ASSERT_TRUE(trail);
    const float step = 1.0f / 30;
    for (int i = 1; i <= 20; ++i) {
        o->GetTransform().SetPosition({30 * step * i, 0, 0});
        world.Frames(1);
    }
    const auto& pts = trail->Points();
    ASSERT_GE(pts.size(), 2u);
    const float span = pts.back().position.x - pts.front().position.x;
    EXPECT_NEAR(span, 3.0f, 1.01f);
    EXPECT_FLOAT_EQ(pts.back().position.x, 20.0f);
    const RenderFrame& f = Render().LastFrame();
    ASSERT_EQ(f.lineTriangles.size(), (pts.size() - 1) * 6);
    // The head quad (first in the list) is wider than the tail quad (last).
    auto width = [](const ColorVertex& a, const ColorVertex& b) { return glm::length(a.position - b.position); };
    const auto& tri = f.lineTriangles;
    EXPECT_GT(width(tri[0], tri[1]), width(tri[tri.size() - 2], tri[tri.size() - 1]));
    EXPECT_NEAR(width(tri[0], tri[1]), 0.2f, 1e-3f);
    for (int i = 0; i < 10; ++i) world.Frames(1);
    ASSERT_FALSE(trail->Points().empty());
    EXPECT_NEAR(trail->Points().back().position.x - trail->Points().front().position.x, 0, 1e-4f);
    // Hidden, it draws nothing; shown again it starts afresh where the object is.
    trail->SetEnabled(false);
    world.Frames(1);
    EXPECT_TRUE(Render().LastFrame().lineTriangles.empty());
    o->GetTransform().SetPosition({-50, 0, 0});
    trail->SetEnabled(true);
    world.Frames(1);
    for (const auto& p : trail->Points()) EXPECT_FLOAT_EQ(p.position.x, -50);
}

// Content cannot make a trail keep points without end.
TEST_F(TrailTest, PointsAreCapped) {
    SceneObject* o = world.FromJson(R"({"name": "Long", "components": [{"type": "TrailRenderer", "time": 1e9,
        "minVertexDistance": 0}]})");
    for (int i = 0; i < TrailRenderer::MAX_POINTS + 50; ++i) {
        o->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        world.Frames(1);
    }
    EXPECT_EQ(o->GetComponent<TrailRenderer>()->Points().size(), static_cast<size_t>(TrailRenderer::MAX_POINTS));
}

// The shake moves only the view handed to the backend, eases out over real time (slow motion
// does not stretch it), and a weaker shake does not cut a stronger one short.
TEST_F(TrailTest, ShakeMovesOnlyTheDrawnViewAndEasesOut) {
    RenderSystem& rs = Render();
    world.Frames(1);
    const Mat4 still = rs.LastFrame().view;
    const Vec3 camAt = cam->GetTransform().Position();
    Time::SetTimeScale(0.3f);
    rs.ShakeCamera(0.3f, 0.5f);
    rs.ShakeCamera(0.05f, 2.0f);  // weaker: ignored while the first runs
    world.Frames(2);
    EXPECT_GT(glm::length(rs.ShakeOffset()), 0.0f);
    EXPECT_LE(glm::length(rs.ShakeOffset()), 0.3f * 1.01f);
    EXPECT_NE(rs.LastFrame().view, still);
    EXPECT_EQ(cam->GetTransform().Position(), camAt);
    const double start = Time::RealTime();
    while (Time::RealTime() - start < 0.6) world.Frames(1);
    EXPECT_EQ(rs.ShakeOffset(), Vec2(0.0f));
    EXPECT_EQ(rs.LastFrame().view, still);
    for (auto [amplitude, seconds] : {std::pair{0.0f, 1.0f}, {1.0f, 0.0f}, {NAN, 1.0f}, {1.0f, NAN}}) {
        rs.ShakeCamera(amplitude, seconds);
        EXPECT_EQ(rs.ShakeOffset(), Vec2(0.0f));
    }
    Time::SetTimeScale(1);
}

// With drawing off (a headless run) nothing is gathered, yet trails still follow their objects.
TEST_F(TrailTest, DrawingOffBuildsNoFrameButEffectsStillAge) {
    SceneObject* o = world.FromJson(R"({"name": "Shot", "components": [{"type": "TrailRenderer", "time": 1}]})");
    RenderSystem& rs = Render();
    rs.SetDrawing(false);
    for (int i = 0; i < 5; ++i) {
        o->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        world.Frames(1);
    }
    EXPECT_FALSE(rs.LastFrame().hasCamera);
    EXPECT_EQ(o->GetComponent<TrailRenderer>()->Points().size(), 5u);
    rs.SetDrawing(true);
    world.Frames(1);
    EXPECT_TRUE(rs.LastFrame().hasCamera);
}
