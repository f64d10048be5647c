// The GL backend drawn through SDL's offscreen driver (EGL + Mesa), read back pixel by pixel.
// Skipped where no GL 3.3 context can be made.
#include <SDL.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/device/Screen.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

constexpr int W = 64, H = 96;

struct Pixel {
    int r, g, b;
};

class GLBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("test", 0, 0, 2 * W, 2 * H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
        SDL_GL_MakeCurrent(window_, context_);

        RegisterRenderComponents();
        world_ = std::make_unique<TestWorld>();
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
        world_->FromJson(R"({"name": "Settings", "components": [{"type": "RenderSettings", "ambientLight": [0, 0, 0, 1]}]})");
    }
    void TearDown() override {
        if (world_) Render().SetBackend(nullptr);  // GL objects go while the context lives
        world_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
    static Pixel At(const std::vector<uint8_t>& rgba, int w, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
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
    ui.commands.push_back({tex, {{{0, 0}, {0, 1}, white}, {{x1, 0}, {1, 1}, white}, {{x1, y1}, {1, 0}, white},
                                 {{0, 0}, {0, 1}, white}, {{x1, y1}, {1, 0}, white}, {{0, y1}, {0, 0}, white}}});
    // A plain green block at the top right.
    ui.commands.push_back({nullptr, {{{W - 8.0f, H - 8.0f}, {0, 0}, green}, {{W * 1.0f, H - 8.0f}, {0, 0}, green},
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
