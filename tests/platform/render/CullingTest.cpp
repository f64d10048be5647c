// What the render system hands the backend: only the meshes the view sees, and into the shadow
// map only the casters whose shadow can fall where the view sees it; headless counting agrees
// with the frame it would build.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

struct CullingTest : ::testing::Test {
    CullingTest() { RegisterRenderComponents(); }
    TestWorld world;
    RenderSystem& Render() { return world.GetEngine().GetSystem<RenderSystem>(); }

    // The draws of the last frame from the object named `name`: in the view, into the shadow map.
    DrawCounts DrawsOf(const std::string& name) {
        DrawCounts c;
        const RenderFrame& f = Render().LastFrame();
        for (const auto* list : {&f.opaque, &f.transparent})
            for (const MeshDraw& d : *list) {
                const Vec3 at(d.model[3]);
                if (FindAt(name) != at) continue;
                c.view += d.inView;
                c.shadow += d.castShadows;
            }
        return c;
    }
    Vec3 FindAt(const std::string& name) {
        for (SceneObject* o : objects)
            if (o->Name() == name) return o->GetTransform().Position();
        return Vec3(1e9f);
    }
    SceneObject* Box(const std::string& name, const Vec3& at, float size = 1, bool casts = false) {
        SceneObject* o = world.Create(name);
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetLocalScale(Vec3(size));
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Primitive("Box");
        r->castShadows = casts;
        objects.push_back(o);
        return o;
    }
    // Counting without building a frame gives what the built frame holds.
    void ExpectCountingAgrees() {
        const DrawCounts built = Render().LastDrawCounts();
        const DrawCounts counted = Render().CountDraws();
        EXPECT_EQ(counted.view, built.view);
        EXPECT_EQ(counted.shadow, built.shadow);
    }
    // Two quads, one on each joint; joint B bound one unit above A.
    static std::shared_ptr<Mesh> TwoJointMesh() {
        auto mesh = std::make_shared<Mesh>();
        std::vector<MeshVertex> vertices(8);
        for (int i = 0; i < 8; ++i)
            vertices[static_cast<size_t>(i)].position = {i & 1 ? 0.5f : -0.5f, (i & 2 ? 0.5f : 0.0f) + (i / 4), 0};
        mesh->SetGeometry(vertices, {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7});
        MeshSkin skin;
        skin.joints = {"A", "B"};
        skin.inverseBind = {Mat4(1.0f), glm::translate(Mat4(1.0f), Vec3(0, -1, 0))};
        skin.vertices.resize(8);
        for (int i = 4; i < 8; ++i) skin.vertices[static_cast<size_t>(i)].joints = Vec4(1, 0, 0, 0);
        mesh->SetSkin(skin);
        return mesh;
    }
    std::vector<SceneObject*> objects;
};

}  // namespace

// A camera at the origin looking along +z: what lies behind it, past its far plane or off to a
// side is not drawn; what lies in front, or straddles the edge of the view, is.
TEST_F(CullingTest, TheViewDrawsWhatItsFrustumHolds) {
    Camera* cam = world
                      .FromJson(R"({"name": "Cam", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 100}]})")
                      ->GetComponent<Camera>();
    // Where the right edge of the view lies at depth 10.
    const float edge = 10 / cam->ProjectionMatrix()[0][0];
    struct Case {
        const char* name;
        Vec3 at;
        float size;
        bool drawn;
    } cases[] = {
        {"Ahead", {0, 0, 10}, 1, true},
        {"Behind", {0, 0, -10}, 1, false},
        {"BesideTheEye", {0, 0, -0.6f}, 1, false},
        {"PastTheFarPlane", {0, 0, 102}, 1, false},
        {"JustInsideTheFarPlane", {0, 0, 100.2f}, 1, true},
        {"OffToTheRight", {edge + 2, 0, 10}, 1, false},
        {"OffToTheLeft", {-edge - 2, 0, 10}, 1, false},
        {"Overhead", {0, 30, 10}, 1, false},
        {"StraddlesTheRightEdge", {edge + 0.8f, 0, 10}, 2, true},
        {"Huge", {0, 0, 0}, 50, true},
    };
    for (const Case& c : cases) Box(c.name, c.at, c.size);
    world.Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawsOf(c.name).view, c.drawn ? 1 : 0);
    }
    int drawn = 0;
    for (const Case& c : cases) drawn += c.drawn;
    EXPECT_EQ(Render().LastDrawCounts().view, drawn);
    ExpectCountingAgrees();
}

// Bounds follow the object: moved itself, or moved by a parent.
TEST_F(CullingTest, BoundsFollowAMovedObjectAndItsParent) {
    world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]})");
    SceneObject* holder = world.Create("Holder");
    SceneObject* box = Box("Box", {0, 0, 10});
    box->GetTransform().SetParent(&holder->GetTransform());
    world.Frames(1);
    EXPECT_EQ(DrawsOf("Box").view, 1);
    box->GetTransform().SetPosition({0, 0, -10});
    world.Frames(1);
    EXPECT_EQ(Render().LastDrawCounts().view, 0);
    holder->GetTransform().SetPosition({0, 0, 20});  // the box now at z = 10 again
    world.Frames(1);
    EXPECT_EQ(DrawsOf("Box").view, 1);
    holder->GetTransform().SetLocalScale(Vec3(3));  // the box now at z = 20 - 30, behind
    world.Frames(1);
    EXPECT_EQ(Render().LastDrawCounts().view, 0);
    holder->GetTransform().SetLocalScale(Vec3(1));
    holder->GetTransform().SetPosition({0, 0, 0});
    holder->GetTransform().SetEulerAngles({0, 180, 0});  // swung round from behind to z = 10
    world.Frames(1);
    EXPECT_EQ(DrawsOf("Box").view, 1);
}

// A camera high above the ground looking straight down, a sun slanting towards +z. A caster
// outside the view whose shadow falls into it goes into the shadow map (and nowhere else); one
// whose shadow falls away from the view does not; one in the view is drawn once, for both.
TEST_F(CullingTest, ShadowCastersAreThoseWhoseShadowReachesTheView) {
    world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0],
        "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 30}]})");
    world.FromJson(R"({"name": "Sun", "rotation": [45, 0, 0], "components": [{"type": "Light"}]})");
    Box("ShadowIntoView", {0, 8, -8}, 1, true);  // its shadow lands near (0, 0, 0)
    Box("ShadowAway", {0, 8, 8}, 1, true);       // near (0, 0, 16), outside the view
    Box("InView", {0, 1, 0}, 1, true);           // seen, and shadows the ground it stands on
    Box("InViewNoShadow", {1, 1, 0}, 1, false);  // seen, casts nothing
    // Its shadow lands at (0, 0, -52) and meets the view only deep under the ground, past the far plane.
    Box("FarBelowTheLight", {0, 8, -60}, 1, true);
    world.Frames(1);
    const RenderFrame& f = Render().LastFrame();
    ASSERT_TRUE(f.shadows);
    struct Case {
        const char* name;
        int view, shadow;
    } cases[] = {{"ShadowIntoView", 0, 1},
                 {"ShadowAway", 0, 0},
                 {"InView", 1, 1},
                 {"InViewNoShadow", 1, 0},
                 {"FarBelowTheLight", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawCounts d = DrawsOf(c.name);
        EXPECT_EQ(d.view, c.view);
        EXPECT_EQ(d.shadow, c.shadow);
    }
    // One entry for the caster in view: drawn in the view and into the map.
    size_t entries = 0;
    for (const MeshDraw& d : f.opaque) entries += Vec3(d.model[3]) == Vec3(0, 1, 0);
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(Render().LastDrawCounts().view, 2);
    EXPECT_EQ(Render().LastDrawCounts().shadow, 2);
    ExpectCountingAgrees();
}

// With fog, a surface wholly past the fog's end and below the eye shows the fog's colour, as does
// the background behind it: not drawn in the view, though it may still cast. Above the eye it
// stands against the sky and is drawn; a transparent one is drawn, it could still blend.
TEST_F(CullingTest, FogHidesOnlyWhatItWhollyCoversBelowTheEye) {
    world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "position": [0, 5, 0], "components": [
        {"type": "Camera", "farClipPlane": 500}]})");
    world.FromJson(R"({"name": "Look", "components": [{"type": "RenderSettings", "fog": true,
        "fogStartDistance": 20, "fogEndDistance": 100}]})");
    Box("BeforeTheFogEnd", {0, 0, 90});
    Box("PastTheFogEnd", {0, 0, 110});
    Box("PastTheFogEndButTall", {0, 0, 120}, 12);  // its top at y = 6, above the eye
    SceneObject* glass = Box("GlassPastTheFogEnd", {0, 0, 130});
    glass->GetComponent<MeshRenderer>()->material.transparent = true;
    world.Frames(1);
    EXPECT_EQ(DrawsOf("BeforeTheFogEnd").view, 1);
    EXPECT_EQ(DrawsOf("PastTheFogEnd").view, 0);
    EXPECT_EQ(DrawsOf("PastTheFogEndButTall").view, 1);
    EXPECT_EQ(DrawsOf("GlassPastTheFogEnd").view, 1);
    ExpectCountingAgrees();
}

// A model's sections are one draw each in the view (each has its material), but into the shadow
// map one per run of consecutive opaque sections: depth needs no material.
TEST_F(CullingTest, ShadowMapDrawsRunsOfOpaqueSectionsAsOne) {
    world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0],
        "components": [{"type": "Camera"}]})");
    world.FromJson(R"({"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light"}]})");
    auto mesh = std::make_shared<Mesh>();
    const std::shared_ptr<Mesh> box = Mesh::Primitive("Box");
    mesh->SetGeometry(box->Vertices(), box->Indices());
    std::vector<MeshSection> sections(4);
    const uint32_t quarter = static_cast<uint32_t>(box->Indices().size() / 12 * 3);  // whole triangles
    for (uint32_t i = 0; i < 4; ++i) {
        sections[i].firstIndex = i * quarter;
        sections[i].indexCount = i == 3 ? static_cast<uint32_t>(box->Indices().size()) - 3 * quarter : quarter;
        sections[i].name = "S" + std::to_string(i);
    }
    sections[2].material.transparent = true;
    mesh->SetSections(sections);
    SceneObject* model = world.Create("Model");
    objects.push_back(model);
    auto* r = model->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material.fromModel = true;
    world.Frames(1);
    const RenderFrame& f = Render().LastFrame();
    EXPECT_EQ(DrawsOf("Model").view, 4);
    ASSERT_EQ(DrawsOf("Model").shadow, 2);
    std::vector<std::pair<uint32_t, uint32_t>> casts;
    for (const MeshDraw& d : f.opaque)
        if (d.castShadows) casts.emplace_back(d.firstIndex, d.indexCount);
    std::sort(casts.begin(), casts.end());
    EXPECT_EQ(casts,
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2 * quarter}, {3 * quarter, sections[3].indexCount}}));
    EXPECT_EQ(f.transparent.size(), 1u);
    ExpectCountingAgrees();

    // Headless: nothing is built, the same culling counts.
    Render().SetDrawing(false);
    Render().SetCounting(true);
    Render().ResetDrawStatistics();
    world.Frames(3);
    EXPECT_EQ(Render().Statistics().frames, 3u);
    EXPECT_EQ(Render().Statistics().viewMax, 4);
    EXPECT_DOUBLE_EQ(Render().Statistics().ShadowMean(), 2.0);
}

// A skinned mesh lies where its bones put it, wherever the renderer's own object is.
TEST_F(CullingTest, SkinnedBoundsFollowTheBones) {
    world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]})");
    const std::shared_ptr<Mesh> mesh = TwoJointMesh();
    ASSERT_TRUE(mesh->Skin());

    SceneObject* figure = world.Create("Figure");
    figure->GetTransform().SetPosition({0, 0, -50});  // behind the camera: only the bones place the mesh
    objects.push_back(figure);
    SceneObject* a = world.Create("A");
    SceneObject* b = world.Create("B");
    auto* r = figure->AddComponent<SkinnedMeshRenderer>();
    r->mesh = mesh;
    r->bones = {Ref<Transform>(&a->GetTransform()), Ref<Transform>(&b->GetTransform())};
    struct Case {
        const char* what;
        Vec3 a, b;
        bool drawn;
    } cases[] = {
        {"both bones ahead", {0, 0, 10}, {0, 1, 10}, true},
        {"both behind", {0, 0, -10}, {0, 1, -10}, false},
        {"only the upper ahead", {0, 0, -10}, {0, 1, 10}, true},
        {"both off to the side", {80, 0, 10}, {80, 1, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->GetTransform().SetPosition(c.a);
        b->GetTransform().SetPosition(c.b);
        world.Frames(1);
        EXPECT_EQ(Render().LastDrawCounts().view, c.drawn ? 1 : 0);
        ExpectCountingAgrees();
    }
}

// A renderer's bounds stay those a new renderer of the same bones finds, whatever moved: a bone,
// an ancestor that is no bone, or a bone taken from under its parent bone.
TEST_F(CullingTest, SkinnedBoundsStayThoseOfTheBonesAsTheyAreNow) {
    const std::shared_ptr<Mesh> mesh = TwoJointMesh();

    // Rig (no bone) > A > B, the renderer finding its bones by name under Rig.
    SceneObject* rig = world.Create("Rig");
    SceneObject* a = world.GetScene().CreateObject("A", &rig->GetTransform());
    SceneObject* b = world.GetScene().CreateObject("B", &a->GetTransform());
    b->GetTransform().SetLocalPosition({0, 1, 0});
    const auto renderer = [&](const char* name) {
        auto* r = world.GetScene().CreateObject(name, &rig->GetTransform())->AddComponent<SkinnedMeshRenderer>();
        r->mesh = mesh;
        return r;
    };
    SkinnedMeshRenderer* kept = renderer("Kept");
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"nothing moves", [] {}},
        {"the rig moves",
         [&] {
             rig->GetTransform().SetPosition({3, 0, 2});
         }},
        {"the parent bone turns",
         [&] {
             a->GetTransform().SetLocalEulerAngles({0, 0, 90});
         }},
        {"the child bone moves",
         [&] {
             b->GetTransform().SetLocalPosition({0, 2, 1});
         }},
        {"the child bone leaves its parent", [&] { b->GetTransform().SetParent(&rig->GetTransform(), false); }},
        {"the former parent moves alone",
         [&] {
             a->GetTransform().SetLocalPosition({-4, 0, 0});
         }},
    };
    const BoundingBox first = kept->WorldBounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const BoundingBox now = kept->WorldBounds();
        const BoundingBox fresh = renderer("Fresh")->WorldBounds();
        EXPECT_FALSE(now.empty);
        EXPECT_EQ(now.min, fresh.min);
        EXPECT_EQ(now.max, fresh.max);
        if (std::string(c.what) == "nothing moves") {
            EXPECT_EQ(now.min, first.min);
        } else {
            EXPECT_NE(now.min, first.min);
        }
    }
}
