// The GL backend drawn through SDL's offscreen driver (EGL + Mesa), read back pixel by pixel.
// Skipped where no GL 3.3 context can be made.
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <stb/stb_image_write.h>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "platform/device/Screen.h"
#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/FigureRig.h"
#include "support/GLContext.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::GLContext;
using testing_support::TestWorld;

namespace {

constexpr int W = 64, H = 96;

struct Pixel {
    int r, g, b;
};

class GLBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl_ = std::make_unique<GLContext>(2 * W, 2 * H);
        if (!gl_->Ok()) GTEST_SKIP() << gl_->Why();

        RegisterRenderComponents();
        world_ = std::make_unique<TestWorld>();
        SetUpScene();
    }
    // The backend, camera, light and settings in world_.
    void SetUpScene() {
        Screen::SetSize(W, H);
        LogCapture log;
        auto backend = std::make_unique<GLRenderBackend>();
        ASSERT_TRUE(backend->Ok());
        // Every uniform the backend sets was found when its program linked.
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "has no uniform"));
        backend->SetOutputSize(W, H);
        backend_ = backend.get();
        Render().SetBackend(std::move(backend));
        world_->FromJson(R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -5], "components": [
            {"type": "Camera", "backgroundColor": [0, 0, 1, 1]}, {"type": "PostProcessVolume"}]})");
        world_->FromJson(R"({"name": "Sun", "components": [{"type": "Light", "color": [1, 1, 1, 1]}]})");
        world_->FromJson(R"({"name": "Settings", "components": [{"type": "RenderSettings", "ambientLight": [0, 0, 0, 1],
            "ambientGroundColor": [0, 0, 0, 1]}]})");
    }
    void TearDown() override {
        if (world_) Render().SetBackend(nullptr);  // GL objects go while the context lives
        world_.reset();
        gl_.reset();
    }
    RenderSystem& Render() { return world_->GetEngine().GetSystem<RenderSystem>(); }
    SceneObject* AddQuad(float yawDegrees, Color color) {
        SceneObject* o = world_->Create("Quad");
        o->GetTransform().SetLocalScale(Vec3(2.0f));
        o->GetTransform().SetEulerAngles({0, yawDegrees, 0});
        auto* mr = o->AddComponent<MeshRenderer>();
        mr->mesh = Mesh::Primitive("Quad");
        mr->material.color = color;
        return o;
    }
    // Draws one frame and reads pixel (x, y) counted from the top-left of the read-back image.
    std::vector<uint8_t> DrawAndRead(int& w, int& h) {
        world_->Frames(1);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(backend_->ReadPixels(w, h, rgba));
        return rgba;
    }
    Camera& Cam() { return *world_->GetScene().FindObjectOfType<Camera>(); }
    Light& Sun() { return *world_->GetScene().FindObjectOfType<Light>(); }
    // The pixel showing a world point, counted from the image's top-left.
    std::pair<int, int> PixelOf(const Vec3& world) {
        const Vec3 s = Cam().WorldToScreenPoint(world);
        return {static_cast<int>(s.x), H - 1 - static_cast<int>(s.y)};
    }
    // With SLOWFIRE_TEST_SHOTS set, the read-back image goes to that folder, four times
    // enlarged, to be looked at.
    static void Keep(const std::vector<uint8_t>& rgba, int w, int h, const std::string& name) {
        const char* dir = std::getenv("SLOWFIRE_TEST_SHOTS");
        if (!dir) return;
        constexpr int k = 4;
        std::vector<uint8_t> big(static_cast<size_t>(w * k) * static_cast<size_t>(h * k) * 4);
        for (int y = 0; y < h * k; ++y)
            for (int x = 0; x < w * k; ++x)
                for (int c = 0; c < 4; ++c)
                    big[(static_cast<size_t>(y) * static_cast<size_t>(w * k) + static_cast<size_t>(x)) * 4 +
                        static_cast<size_t>(c)] =
                        rgba[(static_cast<size_t>(y / k) * static_cast<size_t>(w) + static_cast<size_t>(x / k)) * 4 +
                             static_cast<size_t>(c)];
        std::filesystem::create_directories(dir);
        stbi_write_png((std::filesystem::path(dir) / (name + ".png")).string().c_str(), w * k, h * k, 4, big.data(),
                       w * k * 4);
    }
    static Pixel At(const std::vector<uint8_t>& rgba, int w, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    std::unique_ptr<GLContext> gl_;
    std::unique_ptr<TestWorld> world_;
    GLRenderBackend* backend_ = nullptr;
};

}  // namespace

TEST_F(GLBackendTest, LitFrontFacesShowAndBackFacesAreCulled) {
    struct Case {
        const char* what;
        float yaw;
        Pixel centre;
    } cases[] = {{"facing the camera, lit head-on", 0, {255, 0, 0}}, {"turned away", 180, {0, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* q = AddQuad(c.yaw, {1, 0, 0, 1});
        world_->GetScene().FindObjectOfType<Light>()->GetTransform().SetEulerAngles({0, 0, 0});  // shines along +Z
        int w = 0, h = 0;
        auto img = DrawAndRead(w, h);
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
        const Pixel p = At(img, w, W / 2, H / 2);
        EXPECT_NEAR(p.r, c.centre.r, 3);
        EXPECT_NEAR(p.g, c.centre.g, 3);
        EXPECT_NEAR(p.b, c.centre.b, 3);
        const Pixel corner = At(img, w, 1, 1);
        EXPECT_EQ(corner.b, 255);
        EXPECT_EQ(corner.r, 0);
        world_->GetScene().Destroy(q);
    }
}

TEST_F(GLBackendTest, UIQuadKeepsScreenAndTextureOrientationAndIsNotGraded) {
    AddQuad(0, {1, 0, 0, 1});
    // Left half of the screen's bottom quarter; the texture's top row is white, bottom black.
    auto tex = std::make_shared<Texture>(1, 2, std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255});
    UIDrawList ui;
    const Color green{0, 1, 0, 1}, white{1, 1, 1, 1};
    const float x1 = W / 2.0f, y1 = H / 4.0f;
    ui.commands.push_back({tex,
                           {{{0, 0}, {0, 1}, white},
                            {{x1, 0}, {1, 1}, white},
                            {{x1, y1}, {1, 0}, white},
                            {{0, 0}, {0, 1}, white},
                            {{x1, y1}, {1, 0}, white},
                            {{0, y1}, {0, 0}, white}}});
    // A plain green block at the top right.
    ui.commands.push_back({nullptr,
                           {{{W - 8.0f, H - 8.0f}, {0, 0}, green},
                            {{W * 1.0f, H - 8.0f}, {0, 0}, green},
                            {{W * 1.0f, H * 1.0f}, {0, 0}, green}}});
    Render().SetUIDrawListSource([&ui] { return &ui; });

    auto grey = std::make_shared<PostProcessProfile>();
    grey->saturation = 0;
    world_->GetScene().FindObjectOfType<PostProcessVolume>()->SetProfile(grey);
    int w = 0, h = 0;
    auto img = DrawAndRead(w, h);
    // Image rows run top-down: the UI quad sits in the last quarter of the rows.
    const Pixel upper = At(img, w, W / 4, H - H / 4 + 2), lower = At(img, w, W / 4, H - 2);
    EXPECT_GT(upper.r, 240);
    EXPECT_LT(lower.r, 15);
    const Pixel block = At(img, w, W - 2, 1);
    EXPECT_EQ(block.g, 255);
    EXPECT_EQ(block.r, 0);
    // The 3D image is graded: red became grey (its luma) and the sky too.
    const Pixel centre = At(img, w, W / 2, H / 2);
    EXPECT_NEAR(centre.r, centre.g, 2);
    EXPECT_NEAR(centre.r, 54, 3);
    const Pixel sky = At(img, w, 1, H / 2);
    EXPECT_NEAR(sky.r, sky.b, 2);
    Render().SetUIDrawListSource(nullptr);
}

TEST_F(GLBackendTest, ATextureRewrittenInPlaceShowsItsNewPixelsAndNoCopyStaysOnTheCpu) {
    // As a video player does: the same texture, new pixels each frame, sometimes a new size.
    // Once uploaded, the pixels live in the driver only, and later frames still draw them.
    auto tex = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 0));
    const Color white{1, 1, 1, 1};
    UIDrawList ui;
    const float x1 = W, y1 = H;
    ui.commands.push_back({tex,
                           {{{0, 0}, {0, 1}, white},
                            {{x1, 0}, {1, 1}, white},
                            {{x1, y1}, {1, 0}, white},
                            {{0, 0}, {0, 1}, white},
                            {{x1, y1}, {1, 0}, white},
                            {{0, y1}, {0, 0}, white}}});
    Render().SetUIDrawListSource([&ui] { return &ui; });
    struct Case {
        int size;
        Pixel colour;
    } cases[] = {{2, {255, 0, 0}}, {2, {0, 255, 0}}, {4, {0, 0, 255}}, {4, {255, 255, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> rgba;
        for (int i = 0; i < c.size * c.size; ++i)
            for (int v : {c.colour.r, c.colour.g, c.colour.b, 255}) rgba.push_back(static_cast<uint8_t>(v));
        tex->SetPixels(c.size, c.size, std::move(rgba));
        int w = 0, h = 0;
        auto img = DrawAndRead(w, h);
        const Pixel p = At(img, w, W / 2, H / 2);
        EXPECT_EQ(p.r, c.colour.r);
        EXPECT_EQ(p.g, c.colour.g);
        EXPECT_EQ(p.b, c.colour.b);
        EXPECT_TRUE(tex->Pixels().empty());
        EXPECT_EQ(tex->Width(), c.size);
        img = DrawAndRead(w, h);
        const Pixel again = At(img, w, W / 2, H / 2);
        EXPECT_EQ(again.r, c.colour.r);
        EXPECT_EQ(again.g, c.colour.g);
        EXPECT_EQ(again.b, c.colour.b);
    }
    Render().SetUIDrawListSource(nullptr);
}

TEST_F(GLBackendTest, LowerScreenResolutionIsScaledToTheOutput) {
    AddQuad(0, {1, 0, 0, 1});
    world_->GetScene().FindObjectOfType<Light>()->GetTransform().SetEulerAngles({0, 0, 0});
    backend_->SetOutputSize(2 * W, 2 * H);
    int w = 0, h = 0;
    auto img = DrawAndRead(w, h);
    ASSERT_EQ(w, 2 * W);
    ASSERT_EQ(h, 2 * H);
    EXPECT_GT(At(img, w, W, H).r, 240);
    EXPECT_EQ(At(img, w, 2, 2).b, 255);
}

// The mesh and the colour programs both declare the camera and fog uniforms, each at its own
// location; a line drawn right after a mesh must use the colour program's.
TEST_F(GLBackendTest, LineAfterAMeshUsesItsOwnProgramsCamera) {
    AddQuad(0, {1, 0, 0, 1});
    world_->GetScene().FindObjectOfType<Light>()->GetTransform().SetEulerAngles({0, 0, 0});
    SceneObject* o = world_->FromJson(R"({"name": "Laser", "components": [
        {"type": "LineRenderer", "width": 0.4, "color": [0, 1, 0, 1], "positions": [[-3, 1.8, 0], [3, 1.8, 0]]}]})");
    ASSERT_NE(o, nullptr);
    const Vec3 onScreen = world_->GetScene().FindObjectOfType<Camera>()->WorldToScreenPoint({0, 1.8f, 0});
    const int row = H - 1 - static_cast<int>(onScreen.y);  // image rows run top-down
    ASSERT_GT(row, 2);
    ASSERT_LT(row, H / 2 - 10);  // clear of the quad
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        int w = 0, h = 0;
        auto img = DrawAndRead(w, h);
        const Pixel line = At(img, w, W / 2, row), quad = At(img, w, W / 2, H / 2), sky = At(img, w, W / 2, 1);
        EXPECT_EQ(line.g, 255);
        EXPECT_EQ(line.r, 0);
        EXPECT_EQ(line.b, 0);
        EXPECT_GT(quad.r, 240);
        EXPECT_EQ(sky.b, 255);
    }
}

// A line's halo is drawn under it: the line's colour on the line, the halo's blended over the
// background beside it, the background beyond the halo.
TEST_F(GLBackendTest, LineHaloLiesUnderTheLineAndAroundIt) {
    SceneObject* o = world_->FromJson(R"({"name": "Laser", "components": [
        {"type": "LineRenderer", "width": 0.2, "color": [1, 1, 0, 1], "haloWidth": 1.0, "haloColor": [0, 0, 0, 0.75],
         "positions": [[-3, 1.8, 0], [3, 1.8, 0]]}]})");
    ASSERT_NE(o, nullptr);
    const auto [x, onLine] = PixelOf({0, 1.8f, 0});
    const int inHalo = PixelOf({0, 2.1f, 0}).second, beyond = PixelOf({0, 2.5f, 0}).second;
    ASSERT_GT(beyond, 1);
    int w = 0, h = 0;
    auto img = DrawAndRead(w, h);
    const Pixel core = At(img, w, x, onLine), halo = At(img, w, x, inHalo), sky = At(img, w, x, beyond);
    EXPECT_GT(core.r, 240);
    EXPECT_GT(core.g, 240);
    EXPECT_LT(core.b, 20);
    EXPECT_NEAR(halo.b, 64, 8);  // a quarter of the blue shows through
    EXPECT_LT(halo.r + halo.g, 10);
    EXPECT_EQ(sky.b, 255);
}

// A box held above the ground under a sun shining straight down darkens the ground below it,
// unless it does not cast shadows or the light has them off.
TEST_F(GLBackendTest, BoxShadowsTheGroundBelowIt) {
    Cam().GetTransform().SetPosition({0, 6, -6});
    Cam().GetTransform().SetEulerAngles({45, 0, 0});
    Sun().GetTransform().SetEulerAngles({90, 0, 0});
    ASSERT_LT(Sun().GetTransform().Forward().y, -0.99f);
    SceneObject* ground = world_->Create("Ground");
    auto* plane = ground->AddComponent<MeshRenderer>();
    plane->mesh = Mesh::Primitive("Plane");
    plane->material.color = {0.6f, 0.6f, 0.6f, 1};
    SceneObject* box = world_->Create("Box");
    box->GetTransform().SetPosition({0, 2, 0});
    auto* boxRenderer = box->AddComponent<MeshRenderer>();
    boxRenderer->mesh = Mesh::Primitive("Box");
    const auto [ux, uy] = PixelOf({0, 0, 0});
    const auto [bx, by] = PixelOf({2.5f, 0, 0});
    ASSERT_GT(bx, ux + 4);
    ASSERT_LT(bx, W - 1);

    struct Case {
        const char* what;
        bool casts, shadows;
        bool darker;
    } cases[] = {{"casting", true, true, true},
                 {"not a caster", false, true, false},
                 {"light without shadows", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxRenderer->castShadows = c.casts;
        Sun().shadows = c.shadows;
        int w = 0, h = 0;
        auto img = DrawAndRead(w, h);
        const Pixel under = At(img, w, ux, uy), beside = At(img, w, bx, by);
        EXPECT_NEAR(beside.r, 153, 4);  // lit head-on, no ambient
        if (c.darker) {
            EXPECT_LT(under.r, beside.r - 80);
            EXPECT_GT(under.r, 10);  // the default strength leaves some light
        } else {
            EXPECT_NEAR(under.r, beside.r, 3);
        }
    }
}

// Without a sun only the ambient hemisphere lights a white box: its top shows the sky's
// colour, its bottom the ground's.
TEST_F(GLBackendTest, HemisphereLightsUpAndDownFacesWithSkyAndGround) {
    Sun().intensity = 0;
    auto* settings = world_->GetScene().FindObjectOfType<RenderSettings>();
    settings->ambientLight = {0.2f, 0.8f, 0.4f, 1};
    settings->ambientGroundColor = {0.7f, 0.3f, 0.1f, 1};
    SceneObject* box = world_->Create("Box");
    box->GetTransform().SetLocalScale(Vec3(2.0f));
    box->AddComponent<MeshRenderer>()->mesh = Mesh::Primitive("Box");
    struct Case {
        const char* what;
        float y, pitch;
        Pixel expected;
    } cases[] = {{"from above", 5, 90, {51, 204, 102}}, {"from below", -5, -90, {179, 77, 26}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cam().GetTransform().SetPosition({0, c.y, 0});
        Cam().GetTransform().SetEulerAngles({c.pitch, 0, 0});
        int w = 0, h = 0;
        auto img = DrawAndRead(w, h);
        const Pixel p = At(img, w, W / 2, H / 2);
        EXPECT_NEAR(p.r, c.expected.r, 3);
        EXPECT_NEAR(p.g, c.expected.g, 3);
        EXPECT_NEAR(p.b, c.expected.b, 3);
    }
}

// The profile's slow-motion mood: corners darken and colour drains as time slows.
TEST_F(GLBackendTest, SlowMotionDarkensCornersAndDrainsColour) {
    Cam().backgroundColor = {0.9f, 0.3f, 0.3f, 1};
    world_->GetScene().FindObjectOfType<PostProcessVolume>()->SetProfile(std::make_shared<PostProcessProfile>());
    struct Shot {
        Pixel corner, centre;
    };
    auto shoot = [&](float timeScale) {
        Time::SetTimeScale(timeScale);
        int w = 0, h = 0;
        auto img = DrawAndRead(w, h);
        return Shot{At(img, w, 1, 1), At(img, w, W / 2, H / 2)};
    };
    const Shot normal = shoot(1), slow = shoot(0.3f), slower = shoot(0.1f);
    Time::SetTimeScale(1);
    EXPECT_NEAR(normal.corner.r, normal.centre.r, 2);  // the default profile has no vignette
    EXPECT_LT(slow.corner.r, normal.corner.r - 60);
    EXPECT_LT(slow.corner.r, slow.centre.r - 60);
    EXPECT_LT(slow.centre.r - slow.centre.g, (normal.centre.r - normal.centre.g) / 2);
    EXPECT_NEAR(slower.corner.r, slow.corner.r, 2);  // complete at 0.3 already
}

// With fog on, the background is the fog's colour at the horizon and the camera's overhead.
TEST_F(GLBackendTest, FoggedSkyMeetsTheFogColourAtTheHorizon) {
    auto* settings = world_->GetScene().FindObjectOfType<RenderSettings>();
    settings->fog = true;
    settings->fogColor = {1, 1, 0, 1};
    Cam().GetTransform().SetEulerAngles({0, 0, 0});
    int w = 0, h = 0;
    auto img = DrawAndRead(w, h);
    const Pixel horizon = At(img, w, W / 2, H / 2), top = At(img, w, W / 2, 0);
    EXPECT_GT(horizon.r, 250);
    EXPECT_LT(horizon.b, 5);
    EXPECT_GT(top.b, horizon.b + 60);  // the camera's blue shows above
    EXPECT_LT(top.r, horizon.r - 60);
}

// A skinned column drawn by the GPU: upright at rest; with its upper bone turned 90 degrees
// about Z its top lies sideways at the joint's height, where there was sky before.
TEST_F(GLBackendTest, SkinnedMeshBendsWithItsBonesOnTheGpu) {
    const std::filesystem::path corpus = std::filesystem::path(SLOWFIRE_TEST_DATA) / "models";
    auto model = GltfModel::FromFile(corpus, "Bend.glb");
    ASSERT_TRUE(model && model->Find("Column"));
    SceneObject* lower = world_->Create("Lower");
    SceneObject* upper = world_->Create("Upper");
    upper->GetTransform().SetParent(&lower->GetTransform());
    upper->GetTransform().SetLocalPosition({0, 1, 0});
    lower->GetTransform().SetPosition({0, -1, 0});
    SceneObject* body = world_->Create("Body");
    auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
    skinned->mesh = model->Find("Column")->mesh;
    skinned->material.color = {1, 0, 0, 1};
    skinned->rootBone = &lower->GetTransform();
    Sun().GetTransform().SetEulerAngles({0, 0, 0});
    Cam().GetTransform().SetPosition({0, 0, -4});
    const auto top = PixelOf({0, 0.8f, -0.1f}), side = PixelOf({-0.7f, 0.05f, -0.1f});
    int w = 0, h = 0;
    auto rest = DrawAndRead(w, h);
    Keep(rest, w, h, "skinned-rest");
    EXPECT_GT(At(rest, w, top.first, top.second).r, 200);
    EXPECT_EQ(At(rest, w, side.first, side.second).b, 255);  // sky
    upper->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    auto bent = DrawAndRead(w, h);
    Keep(bent, w, h, "skinned-bent");
    EXPECT_EQ(At(bent, w, top.first, top.second).b, 255);
    EXPECT_GT(At(bent, w, side.first, side.second).r, 200);
}

// The panels drawn with the model's own materials: a 2 x 2 checker sampled nearest, a cut-out
// whose vertex alpha falls below the mask at the bottom, an emissive JPEG and blended glass.
TEST_F(GLBackendTest, ModelMaterialsDrawAsAuthored) {
    const std::filesystem::path corpus = std::filesystem::path(SLOWFIRE_TEST_DATA) / "models";
    auto model = GltfModel::FromFile(corpus, "Panels.gltf");
    ASSERT_TRUE(model && model->Find("Panels"));
    SceneObject* o = world_->Create("Panels");
    // Turned to show the fronts: the panels run from x 2 (checker) to x -2 (glass).
    o->GetTransform().SetEulerAngles({0, 180, 0});
    o->GetTransform().SetPosition({0, -0.5f, 0});
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->mesh = model->Find("Panels")->mesh;
    mr->material.fromModel = true;
    Sun().GetTransform().SetEulerAngles({0, 0, 0});
    Cam().GetTransform().SetPosition({0, 0, -7});
    int w = 0, h = 0;
    auto img = DrawAndRead(w, h);
    Keep(img, w, h, "panels");
    auto at = [&](float x, float y) {
        const auto p = PixelOf({x, y - 0.5f, 0});
        return At(img, w, p.first, p.second);
    };
    // Checker at world x -2..-1 (its u runs towards -x): just either side of its middle the
    // texels stay pure, as nearest sampling keeps them.
    const Pixel a = at(-1.4f, 0.65f), b = at(-1.6f, 0.65f), c = at(-1.4f, 0.35f), d = at(-1.6f, 0.35f);
    for (const Pixel& p : {a, b, c, d})
        for (int v : {p.r, p.g, p.b}) EXPECT_TRUE(v < 4 || v > 251) << p.r << " " << p.g << " " << p.b;
    EXPECT_NE(a.r + 2 * a.g + 4 * a.b, b.r + 2 * b.g + 4 * b.b);
    EXPECT_NE(a.r + 2 * a.g + 4 * a.b, c.r + 2 * c.g + 4 * c.b);
    // Cut-out at x -1..0: orange on top, cut away (sky) at the bottom.
    const Pixel cutTop = at(-0.5f, 0.9f), cutBottom = at(-0.5f, 0.1f);
    EXPECT_GT(cutTop.r, 240);
    EXPECT_NEAR(cutTop.g, 188, 12);
    EXPECT_EQ(cutBottom.b, 255);
    EXPECT_EQ(cutBottom.r, 0);
    // Glow at x 0..1: black, lit by its emissive texture's two greys.
    const Pixel dim = at(0.25f, 0.5f), bright = at(0.75f, 0.5f);
    EXPECT_GT(std::max(dim.r, bright.r), std::min(dim.r, bright.r) + 60);
    EXPECT_GT(std::min(dim.r, bright.r), 20);
    // Glass at x 1..2: half over the sky.
    const Pixel glass = at(1.5f, 0.5f);
    EXPECT_GT(glass.r, 20);
    EXPECT_LT(glass.b, 255);
}

// The shipped character, enemy and boss as one skinned mesh each on their rigs: the colour
// their template or skin gives a section reaches the GPU (A002's red shirt over the body's own
// blue, the skins' jackets), and turning an arm's bone up carries the fist where the bone puts
// it (the player's above the head), the sleeve bending at the shoulder.
TEST_F(GLBackendTest, FigureBodiesBendAtTheirJointsInTheirSectionColours) {
    const std::filesystem::path assets = SLOWFIRE_SOURCE_ASSETS;
    struct Case {
        const char* figure;
        const char* shot;
        const char* chest;  // a point inside the chest: (bone, height above it)
        float chestUp;
        const char* arm;
        float degrees;    // the arm's turn about its Z axis
        Vec3 fist;        // the fist's middle in the arm bone's space
        uint32_t jacket;  // the jacket section's colour as an enemy's skin gives it, or 0
        int dominant;     // the chest's strongest channel (0 red, 1 green)
        bool overHead;    // the raised fist tops the head
    } cases[] = {
        // clang-format off
        {"Player/A002.json", "character", "mixamorig:Hips/mixamorig:Spine", 0.3f,
         "mixamorig:Hips/mixamorig:Spine/mixamorig:RightArm", 75, {0.52f, 0, 0}, 0, 0, true},
        {"Enemies/Enemy.json", "enemy", "Hips/Torso", 0.0f, "Hips/Torso/LeftArm", -150, {0, -0.55f, 0}, 0x2E7D32, 1,
         false},
        {"Enemies/Boss.json", "boss", "Hips/Torso", 0.0f, "Hips/Torso/LeftArm", -150, {0, -0.55f, 0}, 0xC62828, 0,
         false},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure);
        // A world over the shipped assets in place of the fixture's.
        Render().SetBackend(nullptr);
        world_.reset();
        world_ = std::make_unique<TestWorld>(assets);
        SetUpScene();
        SceneObject* fig = world_->FromJson(testing_support::FigureRig(assets / "Resources" / "Prefabs" / c.figure));
        ASSERT_TRUE(fig);
        // The template's one skinned body draws the figure (headgear and guns are left out).
        for (MeshRenderer* r : fig->GetComponentsInChildren<MeshRenderer>()) r->SetEnabled(false);
        const auto skinned = fig->GetComponentsInChildren<SkinnedMeshRenderer>();
        ASSERT_EQ(skinned.size(), 1u);
        if (c.jacket)
            skinned[0]->material.SetSectionColor(
                "Jacket", Color{((c.jacket >> 16) & 0xFF) / 255.0f, ((c.jacket >> 8) & 0xFF) / 255.0f,
                                (c.jacket & 0xFF) / 255.0f, 1});
        fig->GetTransform().SetEulerAngles({0, 180, 0});  // facing the camera
        const float size = fig->GetTransform().LocalScale().y;
        Sun().GetTransform().SetEulerAngles({30, 20, 0});
        Cam().GetTransform().SetPosition({0, 1.2f * size, -3.2f * size});
        // The highest row showing the figure, and the colour at the chest.
        auto top = [&](const std::vector<uint8_t>& img, int w) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (At(img, w, x, y).b != 255) return y;
            return H;
        };
        int w = 0, h = 0;
        auto rest = DrawAndRead(w, h);
        Keep(rest, w, h, std::string(c.shot) + "-rest");
        const auto chest = PixelOf(fig->GetTransform().Find(c.chest)->TransformPoint({0, c.chestUp, 0}));
        const Pixel p = At(rest, w, chest.first, chest.second);
        const int channels[3] = {p.r, p.g, p.b};
        for (int other = 0; other < 3; ++other)
            if (other != c.dominant) {
                EXPECT_GT(channels[c.dominant], channels[other] + 40) << "channel " << other;
            }
        Transform* arm = fig->GetTransform().Find(c.arm);
        ASSERT_TRUE(arm);
        arm->SetLocalRotation(arm->LocalRotation() * glm::angleAxis(glm::radians(c.degrees), Vec3(0, 0, 1)));
        const auto fist = PixelOf(arm->TransformPoint(c.fist));
        auto bent = DrawAndRead(w, h);
        Keep(bent, w, h, std::string(c.shot) + "-bent");
        EXPECT_EQ(At(rest, w, fist.first, fist.second).b, 255);  // nothing there at rest
        EXPECT_NE(At(bent, w, fist.first, fist.second).b, 255);  // the fist, moved with its bone
        if (c.overHead) {
            EXPECT_LT(top(bent, w), top(rest, w));
        }
        // The bones place the body, not the renderer's object: with that object far behind the
        // camera the figure still draws where its bones stand.
        skinned[0]->GetTransform().SetLocalPosition({0, 0, 100});
        auto moved = DrawAndRead(w, h);
        EXPECT_EQ(moved, bent);
    }
}
