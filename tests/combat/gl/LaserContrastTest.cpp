// The laser sight read on every look: each look's ground, sky and grading as the stages have
// them, under the start scene's sun, drawn through the GL backend at the window's size and in
// slow motion (an aim window's), with and without each outfit's laser in both of its looks
// (idle and on target). The laser reads when, along its whole length, the line stands out
// from what lies round it (its halo, or the ground where it has none) and the laser as a whole
// (line or halo) stands out from the ground, each by at least 3 : 1 in luminance contrast.
// Skipped where no GL 3.3 context can be made.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "app/RegisterComponents.h"
#include "combat/LaserAim.h"
#include "platform/device/Screen.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "support/GLContext.h"
#include "support/TestWorld.h"

using namespace platform;
using nlohmann::json;
using testing_support::GLContext;
using testing_support::TestWorld;

namespace {

constexpr int W = 540, H = 960;  // the desktop window
constexpr float AIM_TIME_SCALE = 0.3f;
constexpr double MIN_CONTRAST = 3.0;

const std::filesystem::path ASSETS(SLOWFIRE_SOURCE_ASSETS);

json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return json::parse(in, nullptr, false);
}

double Channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

struct Pixel {
    int r = 0, g = 0, b = 0;
    double Luminance() const {
        return 0.2126 * Channel(r / 255.0) + 0.7152 * Channel(g / 255.0) + 0.0722 * Channel(b / 255.0);
    }
};

double Contrast(const Pixel& a, const Pixel& b) {
    const double la = a.Luminance(), lb = b.Luminance();
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One look of the laser: the line's colour and width and its halo.
struct LaserLook {
    std::string what;
    Color color;
    float width, haloWidth;
    Color haloColor;
};

// The first object of a template tree with this name, depth first, or null.
json FindNode(const json& node, const std::string& name) {
    if (node.value("name", "") == name) return node;
    for (const json& child : node.value("children", json::array())) {
        json found = FindNode(child, name);
        if (!found.is_null()) return found;
    }
    return nullptr;
}

class LaserContrastTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl_ = std::make_unique<GLContext>(W, H);
        if (!gl_->Ok()) GTEST_SKIP() << gl_->Why();
        RegisterAllComponents();
        world_ = std::make_unique<TestWorld>(ASSETS);
        Screen::SetSize(W, H);
        auto backend = std::make_unique<GLRenderBackend>();
        ASSERT_TRUE(backend->Ok());
        backend->SetOutputSize(W, H);
        backend_ = backend.get();
        Render().SetBackend(std::move(backend));
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        if (world_) Render().SetBackend(nullptr);  // GL objects go while the context lives
        world_.reset();
        gl_.reset();
    }
    RenderSystem& Render() { return world_->GetEngine().GetSystem<RenderSystem>(); }
    Resources& Res() { return world_->GetEngine().GetResources(); }

    SceneObject* Place(const std::string& path) {
        auto tmpl = Res().Load<Template>(path);
        EXPECT_TRUE(tmpl && tmpl->Root()) << path;
        return tmpl && tmpl->Root() ? world_->GetScene().Instantiate(*tmpl) : nullptr;
    }
    // The start scene's objects of these names, as it has them.
    void FromStartScene(const std::vector<std::string>& names) {
        const json start = ReadJson(ASSETS / "Scenes" / "Start.json");
        for (const std::string& name : names) {
            json o = FindNode(start, name);
            ASSERT_FALSE(o.is_null()) << name;
            o.erase("children");
            ASSERT_NE(world_->FromJson(o.dump()), nullptr);
        }
    }
    std::vector<uint8_t> Draw() {
        world_->Frames(1);
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(backend_->ReadPixels(w, h, rgba));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        return rgba;
    }
    static Pixel At(const std::vector<uint8_t>& rgba, Vec2 p) {
        const int x = std::clamp(static_cast<int>(p.x), 0, W - 1), y = std::clamp(static_cast<int>(p.y), 0, H - 1);
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // With SLOWFIRE_TEST_SHOTS set, the frame goes to that folder to be looked at.
    static void Keep(const std::vector<uint8_t>& rgba, const std::string& name) {
        const char* dir = std::getenv("SLOWFIRE_TEST_SHOTS");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        stbi_write_png((std::filesystem::path(dir) / (name + ".png")).string().c_str(), W, H, 4, rgba.data(), W * 4);
    }

    std::unique_ptr<GLContext> gl_;
    std::unique_ptr<TestWorld> world_;
    GLRenderBackend* backend_ = nullptr;
};

}  // namespace

TEST_F(LaserContrastTest, EveryOutfitsLaserReadsOnEveryLooksGround) {
    // The laser's looks, from every outfit that has one.
    std::vector<LaserLook> lasers;
    for (const auto& e : std::filesystem::directory_iterator(ASSETS / "Resources" / "Prefabs" / "Player")) {
        if (e.path().extension() != ".json") continue;
        const json laser = FindNode(ReadJson(e.path()), "Laser");
        if (laser.is_null()) continue;
        SceneObject* o = world_->FromJson(json{{"name", "Laser"}, {"components", laser.at("components")}}.dump());
        ASSERT_NE(o, nullptr);
        const auto* line = o->GetComponent<LineRenderer>();
        const auto* aim = o->GetComponent<LaserAim>();
        ASSERT_NE(line, nullptr) << e.path();
        ASSERT_NE(aim, nullptr) << e.path();
        const std::string outfit = e.path().stem().string();
        lasers.push_back({outfit + " idle", line->color, line->width, line->haloWidth, line->haloColor});
        lasers.push_back(
            {outfit + " on target", aim->onTargetColor, aim->onTargetWidth, aim->onTargetHaloWidth, line->haloColor});
        world_->GetScene().Destroy(o);
    }
    ASSERT_FALSE(lasers.empty());
    const json looks =
        ReadJson(std::filesystem::path(SLOWFIRE_SOURCE_ASSETS) / ".." / "tools" / "stages" / "looks.json");
    ASSERT_TRUE(looks.is_object());

    FromStartScene({"Sun", "Lighting"});
    // The start scene's lens at the follow camera's pose over a runner at the origin heading
    // +x: 12 behind it and 3 on, 5 up, looking along the route 13 degrees down.
    json lensComponents = json::array();
    for (const json& c :
         FindNode(ReadJson(ASSETS / "Scenes" / "Start.json"), "Main Camera").value("components", json::array()))
        if (c.value("type", "") == "Camera") lensComponents.push_back(c);
    ASSERT_EQ(lensComponents.size(), 1u);
    lensComponents.push_back({{"type", "PostProcessVolume"}});
    SceneObject* lens =
        world_->FromJson(json{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", lensComponents}}.dump());
    ASSERT_NE(lens, nullptr);
    auto* cam = lens->GetComponent<Camera>();
    auto* volume = lens->GetComponent<PostProcessVolume>();
    lens->GetTransform().SetPosition({-9, 5, 0});
    lens->GetTransform().LookAt({-9 + std::cos(glm::radians(13.0f)), 5 - std::sin(glm::radians(13.0f)), 0});
    Time::SetTimeScale(AIM_TIME_SCALE);

    for (const auto& [name, look] : looks.items()) {
        SCOPED_TRACE("look " + name);
        std::vector<SceneObject*> placed;
        for (float x = -20; x <= 60; x += 20) {
            SceneObject* g = Place(look.at("ground"));
            ASSERT_NE(g, nullptr);
            g->GetTransform().SetPosition({x, 0, 0});
            placed.push_back(g);
        }
        if (look.contains("sky")) placed.push_back(Place(look["sky"]));
        volume->SetProfile(look.contains("profile") ? Res().Load<PostProcessProfile>(look["profile"]) : nullptr);

        // From the gun down the route to the ground ahead.
        const Vec3 from(0.5f, 1.4f, 0.35f), to(12, 0.05f, 0.35f);
        const std::vector<uint8_t> ground = Draw();
        Keep(ground, "laser-" + name + "-ground");
        SceneObject* laserObj = world_->Create("Laser");
        auto* line = laserObj->AddComponent<LineRenderer>();
        line->positions = {from, to};
        for (const LaserLook& l : lasers) {
            SCOPED_TRACE(l.what);
            line->color = l.color;
            line->width = l.width;
            line->haloWidth = l.haloWidth;
            line->haloColor = l.haloColor;
            const std::vector<uint8_t> shot = Draw();
            Keep(shot, "laser-" + name + "-" + l.what);
            double worstLine = 1e9, worstLaser = 1e9;
            for (int i = 1; i < 10; ++i) {
                const Vec3 p = from + (to - from) * (static_cast<float>(i) / 10.0f);
                // Beside the line, as the renderer lays it: the middle of the halo band, or
                // just off the line without a halo.
                const Vec3 side = glm::normalize(glm::cross(to - from, lens->GetTransform().Position() - p));
                const float haloMid = l.haloWidth > l.width ? (l.width + l.haloWidth) * 0.25f : l.width * 0.5f + 0.06f;
                const Vec3 s0 = cam->WorldToScreenPoint(p), s1 = cam->WorldToScreenPoint(p + side * haloMid);
                const Vec2 core(s0.x, H - 1 - s0.y), beside(s1.x, H - 1 - s1.y);
                const Pixel c = At(shot, core), h = At(shot, beside);
                const Pixel gc = At(ground, core), gh = At(ground, beside);
                worstLine = std::min(worstLine, Contrast(c, h));
                worstLaser = std::min(worstLaser, std::max(Contrast(c, gc), Contrast(h, gh)));
            }
            EXPECT_GE(worstLine, MIN_CONTRAST) << "the line within its halo";
            EXPECT_GE(worstLaser, MIN_CONTRAST) << "the laser against the ground";
        }
        world_->GetScene().Destroy(laserObj);
        for (SceneObject* o : placed)
            if (o) world_->GetScene().Destroy(o);
        world_->Frames(1);
    }
}
