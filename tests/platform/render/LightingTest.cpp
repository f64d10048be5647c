// The backend-neutral halves of the lighting and the slow-motion look: what the frame carries
// for the backend, the slow-motion amounts, and the shadow map's fit around the camera.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

TEST(PostProcessSlowMotion, AmountFollowsTheTimeScale) {
    PostProcessProfile p;
    p.vignette = 0.1f;
    p.saturation = 1.2f;
    struct Case {
        float timeScale, amount;
    } cases[] = {{1, 0}, {1.5f, 0}, {0.3f, 1}, {0.1f, 1}, {0, 1}, {0.65f, 0.5f}, {NAN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        EXPECT_NEAR(p.SlowMotion(c.timeScale), c.amount, 1e-5f);
        EXPECT_NEAR(p.VignetteAt(c.timeScale), 0.1f + p.slowMotionVignette * c.amount, 1e-5f);
        EXPECT_NEAR(p.SaturationAt(c.timeScale), 1.2f * (1 - p.slowMotionDesaturation * c.amount), 1e-5f);
    }
    // Out-of-range fields stay inside what the pass can show.
    p.vignette = 0.9f;
    p.slowMotionVignette = 5;
    p.slowMotionFullScale = 1;
    EXPECT_FLOAT_EQ(p.VignetteAt(0.5f), 1);
    EXPECT_TRUE(std::isfinite(p.SlowMotion(0.9995f)));

    PostProcessProfile q;
    q.slowMotionDesaturation = 1;
    const Vec3 grey = q.Grade({1, 0, 0}, 0.2f);
    EXPECT_NEAR(grey.r, grey.g, 1e-5f);
    EXPECT_EQ(q.Grade({1, 0, 0}, 1), Vec3(1, 0, 0));
}

namespace {

// The map coordinates, in texels, of a world point under a camera.
Vec2 MapTexel(const Mat4& vp, const Vec3& world, int resolution) {
    const Vec4 clip = vp * Vec4(world, 1);
    return (Vec2(clip) * 0.5f + 0.5f) * static_cast<float>(resolution);
}

struct FollowCamera {
    Mat4 view, projection;
};

FollowCamera At(Camera* cam, const Vec3& position, const Vec3& euler) {
    cam->GetTransform().SetPosition(position);
    cam->GetTransform().SetEulerAngles(euler);
    return {cam->ViewMatrix(), cam->ProjectionMatrix()};
}

}  // namespace

// A camera that follows (moves by arbitrary amounts) shifts the map by whole texels only, so
// shadow edges do not crawl; the ground it looks at stays inside the map.
TEST(ShadowFit, SnapsToTexelsAndCoversTheViewedGround) {
    RegisterRenderComponents();
    TestWorld world;
    Camera* cam = world.FromJson(R"({"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 30}]})")
                      ->GetComponent<Camera>();
    const Vec3 sun = glm::normalize(Vec3(0.3f, -0.8f, 0.5f));
    constexpr int kRes = 1024;
    const Vec3 probe(2.3f, 0.4f, 7.7f);
    const FollowCamera first = At(cam, {3, 5, -55}, {5, 0, 0});
    const Mat4 a = Light::ShadowViewProjection(first.view, first.projection, sun, 25, kRes);
    for (float step : {0.013f, 0.37f, 1.91f, 12.5f}) {
        SCOPED_TRACE(step);
        const FollowCamera moved = At(cam, {3 + step * 0.3f, 5, -55 + step}, {5, 0, 0});
        const Mat4 b = Light::ShadowViewProjection(moved.view, moved.projection, sun, 25, kRes);
        const Vec2 shift = MapTexel(b, probe, kRes) - MapTexel(a, probe, kRes);
        EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f);
        EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f);
        // Where the view's centre meets the ground is inside the map, in front of its far side.
        const Vec3 eye(glm::inverse(moved.view)[3]);
        const Vec3 forward = cam->GetTransform().Forward();
        const Vec3 focus = eye + forward * (-eye.y / forward.y);
        const Vec4 clip = b * Vec4(focus, 1);
        EXPECT_LT(std::abs(clip.x), 1);
        EXPECT_LT(std::abs(clip.y), 1);
        EXPECT_GT(clip.z, -1);
        EXPECT_LT(clip.z, 1);
        // A caster above it, towards the sun, is still in front of the map's near plane.
        EXPECT_GT((b * Vec4(focus - sun * 15.0f, 1)).z, -1);
    }
    // Turning the camera keeps the texel size (the map's scale) unchanged.
    const FollowCamera turned = At(cam, {3, 5, -55}, {5, 20, 0});
    const Mat4 c = Light::ShadowViewProjection(turned.view, turned.projection, sun, 25, kRes);
    EXPECT_FLOAT_EQ(glm::length(Vec3(c[0][0], c[1][0], c[2][0])), glm::length(Vec3(a[0][0], a[1][0], a[2][0])));
}

TEST(LightingFrame, CarriesHemisphereShadowCastersAndTimeScale) {
    RegisterRenderComponents();
    TestWorld world;
    world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [{"type": "Camera"}, {"type": "PostProcessVolume"}]})");
    world.FromJson(
        R"({"name": "Sun", "components": [{"type": "Light", "shadowStrength": 0.5, "shadowResolution": 99999}]})");
    world.FromJson(R"({"name": "Lighting", "components": [{"type": "RenderSettings", "ambientLight": [0.5, 0.6, 0.7, 1],
        "ambientGroundColor": [0.3, 0.2, 0.1, 1]}]})");
    world.FromJson(R"({"name": "Caster", "components": [{"type": "MeshRenderer", "mesh": "Box"}]})");
    world.FromJson(
        R"({"name": "Decal", "components": [{"type": "MeshRenderer", "mesh": "Quad", "castShadows": false}]})");
    world.FromJson(R"({"name": "Figure", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Capsule"}]})");
    world.FromJson(
        R"({"name": "Ghost", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Capsule", "castShadows": false}]})");
    world.FromJson(R"({"name": "Glass", "components": [{"type": "MeshRenderer", "mesh": "Box",
        "material": {"transparent": true}}]})");
    RenderSystem& rs = world.GetEngine().GetSystem<RenderSystem>();
    world.Frames(1);
    const RenderFrame& f = rs.LastFrame();
    EXPECT_EQ(f.ambient.g, 0.6f);
    EXPECT_EQ(f.ambientGround.r, 0.3f);
    EXPECT_TRUE(f.shadows);
    EXPECT_FLOAT_EQ(f.shadowStrength, 0.5f);
    EXPECT_EQ(f.shadowResolution, 4096);  // clamped
    ASSERT_EQ(f.opaque.size(), 4u);
    ASSERT_EQ(f.transparent.size(), 1u);
    int casters = 0;
    for (const MeshDraw& d : f.opaque) casters += d.castShadows ? 1 : 0;
    EXPECT_EQ(casters, 2);  // the box and the figure
    EXPECT_FALSE(f.transparent[0].castShadows);
    // Without a profile there is no grading and the time scale stays at its neutral 1.
    Time::SetTimeScale(0.3f);
    world.Frames(1);
    EXPECT_FALSE(rs.LastFrame().postProcess);
    EXPECT_FLOAT_EQ(rs.LastFrame().timeScale, 1);
    world.GetScene().FindObjectOfType<PostProcessVolume>()->SetProfile(std::make_shared<PostProcessProfile>());
    world.Frames(1);
    EXPECT_TRUE(rs.LastFrame().postProcess);
    EXPECT_FLOAT_EQ(rs.LastFrame().timeScale, 0.3f);
    Time::SetTimeScale(1);
}

// The far ground lies under the camera wherever it goes and reaches the horizon: with fog the
// background pass draws it (the frame carries its colour and height, no extra mesh), without
// fog a plane centred under the camera reaches far out. It is off unless the settings ask.
TEST(LightingFrame, FarGroundFollowsTheCameraToTheHorizon) {
    RegisterRenderComponents();
    struct Case {
        const char* settings;
        bool background, mesh;
        float height, minReach;
    } cases[] = {
        {R"({"type": "RenderSettings", "fog": true, "fogEndDistance": 120})", false, false, 0, 0},
        {R"({"type": "RenderSettings", "fog": true, "fogEndDistance": 120, "farGround": true,
             "farGroundColor": "#336699"})",
         true, false, -0.03f, 0},
        {R"({"type": "RenderSettings", "fog": true, "farGround": true, "farGroundHeight": -0.5})", true, false, -0.5f,
         0},
        {R"({"type": "RenderSettings", "fog": false, "farGround": true, "farGroundColor": "#336699"})", false, true,
         -0.03f, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TestWorld world;
        SceneObject* cam = world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "position": [140, 7, -6],
            "components": [{"type": "Camera"}]})");
        world.FromJson(std::string(R"({"name": "Sky", "components": [)") + c.settings + "]}");
        RenderSystem& rs = world.GetEngine().GetSystem<RenderSystem>();
        for (const Vec3& at : {Vec3(140, 7, -6), Vec3(-3000, 40, 55)}) {
            cam->GetTransform().SetPosition(at);
            world.Frames(1);
            const RenderFrame& f = rs.LastFrame();
            EXPECT_EQ(f.farGround, c.background);
            if (c.background) {
                EXPECT_FLOAT_EQ(f.farGroundHeight, c.height);
                EXPECT_EQ(f.cameraPosition, at);
            }
            ASSERT_EQ(f.opaque.size(), c.mesh ? 1u : 0u);
            if (!c.mesh) continue;
            const MeshDraw& d = f.opaque[0];
            EXPECT_FALSE(d.castShadows);
            EXPECT_NEAR(d.material.color.b, 0x99 / 255.0f, 1e-3f);
            // The plane's corners, in the world: centred under the camera, flat at the height.
            const Vec3 lo = Vec3(d.model * Vec4(-5, 0, -5, 1)), hi = Vec3(d.model * Vec4(5, 0, 5, 1));
            EXPECT_FLOAT_EQ(lo.y, c.height);
            EXPECT_FLOAT_EQ(hi.y, c.height);
            EXPECT_NEAR((lo.x + hi.x) / 2, at.x, 1e-3f);
            EXPECT_NEAR((lo.z + hi.z) / 2, at.z, 1e-3f);
            EXPECT_GT(hi.x - at.x, c.minReach);
            EXPECT_GT(at.z - lo.z, c.minReach);
        }
    }
}
