/*
 * Checks mesh data first without a world: the built-in shapes and the OBJ import. The fixture
 * tests then build scenes from templates or code and follow them through the render system into
 * the frame, including which renderers are drawn, in what order, and through which camera. Frame
 * contents are read after a world step, while camera selection and screen conversions are asked of
 * the camera directly. Mesh checks compare pointers, which works because a primitive requested
 * twice by name is the same shared object.
 */
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Each test gets its own world, with the component types registered before its body parses a
// template.
struct RenderTest : ::testing::Test {
    RenderTest() { RegisterRenderComponents(); }
    TestWorld world;
    RenderSystem& Render() { return world.GetEngine().GetSystem<RenderSystem>(); }
    const RenderFrame& Frame() { return Render().LastFrame(); }
};

// Looks along +Z from z = -10, so objects with larger z are farther away; the transparent ordering
// is judged from here.
constexpr const char* kCamera = R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [{"type": "Camera"}]})";

}  // namespace

// Every primitive is closed or flat with triangles wound so cross(b - a, c - a) points out of
// the surface (the GL backend culls on that); normals are unit length.
TEST(MeshPrimitives, WindOutwardsWithUnitNormals) {
    for (const char* name : {"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Cone", "Quad"}) {
        SCOPED_TRACE(name);
        auto mesh = Mesh::Primitive(name);
        ASSERT_TRUE(mesh);
        ASSERT_GT(mesh->Indices().size(), 0u);
        // Also keeps the reads at i + 1 and i + 2 below within the index list.
        ASSERT_EQ(mesh->Indices().size() % 3, 0u);
        const Vec3 centre = (mesh->BoundsMin() + mesh->BoundsMax()) * 0.5f;
        const auto& v = mesh->Vertices();
        for (size_t i = 0; i < mesh->Indices().size(); i += 3) {
            const MeshVertex &a = v[mesh->Indices()[i]], &b = v[mesh->Indices()[i + 1]], &c = v[mesh->Indices()[i + 2]];
            const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            // The cross product's length is twice the triangle's area, so a degenerate triangle
            // fails here as well as a reversed one. Summing the three normals judges the face by
            // their average direction, as the corners of a curved surface differ.
            ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << i / 3;
            // Convex solids: the face also points away from the middle.
            if (std::string(name) != "Plane" && std::string(name) != "Quad") {
                // The flat shapes are left out because their triangles lie in the same plane as
                // the centre, which makes this product zero.
                ASSERT_GT(glm::dot(face, (a.position + b.position + c.position) / 3.0f - centre), 0)
                    << "triangle " << i / 3;
            }
            ASSERT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
        }
    }
    // An unknown name gives null rather than a substitute shape.
    EXPECT_EQ(Mesh::Primitive("Teapot"), nullptr);
    // The same object both times, which later tests rely on when they compare mesh pointers.
    EXPECT_EQ(Mesh::Primitive("Box"), Mesh::Primitive("Box"));
}

TEST(MeshPrimitives, SizesMatchTheirDescription) {
    struct Case {
        const char* name;
        Vec3 min, max;
    } cases[] = {
        {"Box", Vec3(-0.5f), Vec3(0.5f)},
        {"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"Plane", {-5, 0, -5}, {5, 0, 5}},
        {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"Cone", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
    };
    // The origin is not always the middle: the cone stands on y = 0 and reaches 1, while the
    // capsule spans -1 to 1, two units tall.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Mesh::Primitive(c.name);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m->BoundsMin()[k], c.min[k], 1e-4f);
            EXPECT_NEAR(m->BoundsMax()[k], c.max[k], 1e-4f);
        }
    }
    // The quad faces a default camera, which looks along +Z.
    EXPECT_NEAR(Mesh::Primitive("Quad")->Vertices()[0].normal.z, -1.0f, 1e-6f);
}

TEST(MeshObj, ConvertsRightHandedFilesAndSkipsBadFaces) {
    // A right-handed triangle facing the viewer (+Z there), plus one face with a bad index.
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1 2 9\n";
    // Capturing has to start before the import, since the bad face is reported while parsing.
    LogCapture log;
    auto mesh = Mesh::FromObj(obj, "test.obj");
    ASSERT_TRUE(mesh);
    // The second face names vertex 9 where only three exist. It is dropped and counted, and the
    // rest of the mesh is still returned.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "1 face(s) with bad indices"));
    ASSERT_EQ(mesh->Indices().size(), 3u);
    const auto& v = mesh->Vertices();
    const auto& i = mesh->Indices();
    // Facing the viewer is -Z in the engine; the winding still agrees with the normal.
    EXPECT_FLOAT_EQ(v[i[0]].normal.z, -1.0f);
    // Negating z alone would leave these z = 0 positions as they are, with a cross product of (0,
    // 0, 1). A negative z shows that the corner order is reversed too.
    const Vec3 face = glm::cross(v[i[1]].position - v[i[0]].position, v[i[2]].position - v[i[0]].position);
    EXPECT_LT(face.z, 0);

    // Vertices without a single face give null, not an empty mesh.
    EXPECT_EQ(Mesh::FromObj("v 0 0 0\n", "empty.obj"), nullptr);
}

TEST_F(RenderTest, TemplateFieldsReachTheFrame) {
    world.FromJson(kCamera);
    world.FromJson(R"({"name": "Stage", "children": [
        {"name": "Solid", "position": [0, 0, 5], "components": [
            {"type": "MeshRenderer", "mesh": "Box", "material": {"color": "#FF000080", "emissive": [0.1, 0.2, 0.3]}}]},
        {"name": "GlassNear", "position": [0, 0, 2], "components": [
            {"type": "MeshRenderer", "mesh": "Sphere", "material": {"transparent": true}}]},
        {"name": "GlassFar", "position": [0, 0, 20], "components": [
            {"type": "MeshRenderer", "mesh": "Sphere", "material": {"transparent": true}}]},
        {"name": "Off", "components": [{"type": "MeshRenderer", "mesh": "Box", "enabled": false}]},
        {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
        {"name": "NoMesh", "components": [{"type": "MeshRenderer"}]}
    ]})");
    world.Frames(1);
    const RenderFrame& f = Frame();
    ASSERT_TRUE(f.hasCamera);
    // Only Solid is left: the disabled renderer, the inactive object and the renderer without a
    // mesh add no draw.
    ASSERT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.opaque[0].mesh, Mesh::Primitive("Box"));
    EXPECT_FLOAT_EQ(f.opaque[0].material.color.r, 1.0f);
    // The last two hex digits are alpha: 0x80 is 128, about 0.502. The draw is still in the opaque
    // list, because the material's transparent flag decides that, not alpha.
    EXPECT_NEAR(f.opaque[0].material.color.a, 128 / 255.0f, 1e-3f);
    EXPECT_FLOAT_EQ(f.opaque[0].material.emissive.b, 0.3f);
    EXPECT_FLOAT_EQ(f.opaque[0].model[3].z, 5.0f);
    // Transparent surfaces far to near.
    ASSERT_EQ(f.transparent.size(), 2u);
    // The template lists the near sphere first, so this order can only come from sorting: z = 20
    // is 30 units from the camera, z = 2 is 12.
    EXPECT_FLOAT_EQ(f.transparent[0].model[3].z, 20.0f);
    EXPECT_FLOAT_EQ(f.transparent[1].model[3].z, 2.0f);

    auto& backend = static_cast<NullRenderBackend&>(Render().Backend());
    // The backend's own counts agree with the frame, so the draws were also handed on to it.
    EXPECT_EQ(backend.Last().opaque, 1);
    EXPECT_EQ(backend.Last().transparent, 2);
}

TEST_F(RenderTest, RendererBaseCoversEveryDrawingTypeAndSkinnedStaysDistinct) {
    SceneObject* root = world.FromJson(R"({"name": "Root", "components": [{"type": "MeshRenderer", "mesh": "Box"}],
        "children": [
            {"name": "Figure", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Capsule", "rootBone": "Figure/Hips"}],
             "children": [{"name": "Hips"}]},
            {"name": "Laser", "components": [{"type": "LineRenderer"}]},
            {"name": "Dust", "components": [{"type": "ParticleSystem"}]}
        ]})");
    ASSERT_TRUE(root);
    auto renderers = root->GetComponentsInChildren<Renderer>();
    // One each of mesh, skinned, line and particle renderer, all found through the common base.
    ASSERT_EQ(renderers.size(), 4u);
    auto* skinned = root->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned);
    // A skinned renderer is not a kind of MeshRenderer, so code that looks for MeshRenderer does
    // not pick it up.
    EXPECT_EQ(dynamic_cast<MeshRenderer*>(static_cast<Renderer*>(skinned)), nullptr);
    // The path names a child listed after the component in the template, so the reference has to
    // be resolved once the children exist.
    ASSERT_TRUE(skinned->rootBone);
    EXPECT_EQ(skinned->rootBone->GetSceneObject().Name(), "Hips");

    Material red;
    red.color = {1, 0, 0, 1};
    // Setting through the base reaches the material field of both mesh types.
    for (Renderer* r : renderers) r->SetMaterial(red);
    EXPECT_EQ(root->GetComponent<MeshRenderer>()->material.color, red.color);
    EXPECT_EQ(skinned->material.color, red.color);
    // The line renderer accepts the call too, but has no material to report.
    EXPECT_EQ(root->GetComponentInChildren<LineRenderer>()->GetMaterial(), nullptr);
}

TEST_F(RenderTest, CloneKeepsMeshAndMaterialAssets) {
    // One pixel of four bytes; only the identity of the texture matters here, not its contents.
    auto texture = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{1, 2, 3, 4});
    SceneObject* a = world.Create("A");
    auto* mr = a->AddComponent<MeshRenderer>();
    mr->mesh = Mesh::Primitive("Cone");
    mr->material.texture = texture;
    mr->material.transparent = true;
    SceneObject* b = world.GetScene().Instantiate(*a);
    auto* copy = b->GetComponent<MeshRenderer>();
    ASSERT_TRUE(copy);
    // Equal pointers: the clone shares the mesh and texture and copies only the component's
    // fields.
    EXPECT_EQ(copy->mesh, Mesh::Primitive("Cone"));
    EXPECT_EQ(copy->material.texture, texture);
    EXPECT_TRUE(copy->material.transparent);
}

TEST_F(RenderTest, MainCameraPrefersTheTagAndSkipsDisabledCameras) {
    SceneObject* plain = world.FromJson(R"({"name": "Plain", "components": [{"type": "Camera"}]})");
    // Without a tagged camera, an untagged one serves.
    EXPECT_EQ(Camera::Main(), plain->GetComponent<Camera>());
    SceneObject* tagged = world.FromJson(kCamera);
    EXPECT_EQ(Camera::Main(), tagged->GetComponent<Camera>());
    // The tag wins only while its camera is enabled; otherwise the choice falls back to the plain
    // one.
    tagged->GetComponent<Camera>()->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), plain->GetComponent<Camera>());
    // A camera on an inactive object does not count either, which leaves none. The frame is still
    // built and says so through hasCamera.
    plain->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    world.Frames(1);
    EXPECT_FALSE(Frame().hasCamera);
    EXPECT_TRUE(Frame().opaque.empty());
}

TEST_F(RenderTest, WorldToScreenAndScreenRayAgree) {
    struct Case {
        Vec3 position, euler;
        float fov;
    } cameras[] = {{{0, 0, 0}, {0, 0, 0}, 60}, {{3, 4, -9}, {18, 0, 0}, 60}, {{-2, 1, 5}, {10, 135, 5}, 40}};
    // The screen is 1080 by 1920, so these are its centre, two opposite corners and a point off
    // both axes.
    const Vec2 pixels[] = {{540, 960}, {0, 0}, {1080, 1920}, {100, 1700}};
    SceneObject* o = world.Create("Cam");
    auto* cam = o->AddComponent<Camera>();
    for (const Case& c : cameras) {
        // No frame runs between the moves, so the conversions have to use the transform and field
        // of view as they are now.
        o->GetTransform().SetPosition(c.position);
        o->GetTransform().SetEulerAngles(c.euler);
        cam->fieldOfView = c.fov;
        for (Vec2 px : pixels) {
            SCOPED_TRACE(::testing::Message() << "camera " << &c - cameras << " pixel " << px.x << "," << px.y);
            const Ray ray = cam->ScreenPointToRay(px);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // Every point along the ray has to land on the pixel it was cast through. Distance 0
            // is included, so the ray's start must itself project to that pixel.
            for (float t : {0.0f, 7.5f, 120.0f}) {
                const Vec3 s = cam->WorldToScreenPoint(ray.GetPoint(t));
                EXPECT_NEAR(s.x, px.x, 0.05f);
                EXPECT_NEAR(s.y, px.y, 0.05f);
            }
            // The z given here is a depth in world units, and the way back has to return the same
            // 12.
            const Vec3 w = cam->ScreenToWorldPoint(Vec3(px, 12.0f));
            EXPECT_NEAR(cam->WorldToScreenPoint(w).z, 12.0f, 1e-3f);
        }
    }
    // Screen axes follow the engine's: +X right, +Y up, +Z away from the camera.
    o->GetTransform().SetPosition(Vec3(0.0f));
    // The quaternion takes w first, so this is the identity and clears the last camera's turn. The
    // field of view stays at 40, which does not move points on the view axis.
    o->GetTransform().SetRotation(Quat(1, 0, 0, 0));
    const Vec3 ahead = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(ahead.x, 540, 1e-3f);
    EXPECT_NEAR(ahead.y, 960, 1e-3f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 540);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, 960);
    // Yaw 90 looks along +X.
    o->GetTransform().SetEulerAngles({0, 90, 0});
    EXPECT_NEAR(cam->WorldToScreenPoint({10, 0, 0}).x, 540, 1e-3f);
    // Facing +X, the camera has -Z on its right, so z = -1 lands right of the centre.
    EXPECT_GT(cam->WorldToScreenPoint({10, 0, -1}).x, 540);
}
