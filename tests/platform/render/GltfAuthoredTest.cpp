// Models as authoring tools write them: the corpus in tests/data/models (tools/make_test_models.py
// and tools/blender/export_test_models.py), loaded with exact checks, and the paths a model may
// name.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include <glm/gtc/quaternion.hpp>

#include "platform/log/Log.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/FigureRig.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(SLOWFIRE_TEST_DATA) / "models";

void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// An asset root whose Resources/Models holds the corpus.
void CopyCorpus(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "Resources" / "Models");
    for (const auto& e : std::filesystem::directory_iterator(kCorpus))
        std::filesystem::copy_file(e.path(), root / "Resources" / "Models" / e.path().filename());
}

void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

std::vector<uint8_t> Pixel(const Texture& t, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(t.Width()) + static_cast<size_t>(x)) * 4;
    return {t.Pixels()[i], t.Pixels()[i + 1], t.Pixels()[i + 2], t.Pixels()[i + 3]};
}

// Two files of one model: the second must read to the vertices of the first.
void ExpectSameAsFirst(std::vector<MeshVertex>& first, const std::vector<MeshVertex>& v) {
    if (first.empty()) {
        first = v;
        return;
    }
    ASSERT_EQ(first.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(first[i].position, v[i].position) << i;
        EXPECT_EQ(first[i].uv, v[i].uv) << i;
        EXPECT_EQ(first[i].color, v[i].color) << i;
    }
}

}  // namespace

// The four panels, with the buffer and images beside the file and as data: URIs: one section
// per primitive with its material read as written.
TEST(GltfAuthored, PanelsCarryTheirMaterialsPerPrimitive) {
    std::vector<MeshVertex> first;
    for (const char* file : {"Panels.gltf", "PanelsEmbedded.gltf"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        auto model = GltfModel::FromFile(kCorpus, file);
        ASSERT_TRUE(model);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        // The clearcoat is not drawn: said once for the model.
        EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                                [](const auto& l) { return l.text.find("not drawn") != std::string::npos; }),
                  1);
        EXPECT_TRUE(log.Contains(LogLevel::Info, "not drawn: KHR_materials_clearcoat"));
        const GltfPart* part = model->Find("Panels");
        ASSERT_TRUE(part);
        const Mesh& mesh = *part->mesh;
        ASSERT_EQ(mesh.Sections().size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(mesh.Sections()[k].firstIndex, 6 * k);
            EXPECT_EQ(mesh.Sections()[k].indexCount, 6u);
        }
        const Material& checker = mesh.Sections()[0].material;
        ASSERT_TRUE(checker.texture);
        ASSERT_EQ(checker.texture->Width(), 2);
        EXPECT_EQ(Pixel(*checker.texture, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(Pixel(*checker.texture, 1, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
        EXPECT_EQ(Pixel(*checker.texture, 0, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
        const TextureSampling nearestClamped{TextureWrap::Clamp, TextureWrap::Clamp, false, false, false};
        EXPECT_EQ(checker.texture->sampling, nearestClamped);
        EXPECT_FALSE(checker.transparent);

        const Material& cutout = mesh.Sections()[1].material;
        EXPECT_FLOAT_EQ(cutout.alphaCutoff, 0.5f);
        EXPECT_TRUE(cutout.doubleSided);
        EXPECT_EQ(cutout.color, (Color{1, 1, 0, 1}));
        // Its vertex colours: alpha 0 along the bottom, orange (linear 128/255 green) on top.
        const auto& v = mesh.Vertices();
        for (uint32_t i = 4; i < 8; ++i) {
            const bool top = v[i].position.y > 0.5f;
            EXPECT_FLOAT_EQ(v[i].color.a, top ? 1.0f : 0.0f);
            if (top) {
                EXPECT_NEAR(v[i].color.g, 0.7372f, 1e-3f);
            }
        }
        EXPECT_EQ(v[0].color, (Color{1, 1, 1, 1}));  // no colours given: white

        const Material& glow = mesh.Sections()[2].material;
        EXPECT_EQ(glow.color, (Color{0, 0, 0, 1}));
        // Emissive (1, 0.5, 0.25) at strength 2, clamped, in sRGB.
        EXPECT_FLOAT_EQ(glow.emissive.r, 1.0f);
        EXPECT_FLOAT_EQ(glow.emissive.g, 1.0f);
        EXPECT_NEAR(glow.emissive.b, 0.7354f, 1e-3f);
        ASSERT_TRUE(glow.emissiveTexture);
        ASSERT_EQ(glow.emissiveTexture->Width(), 16);
        EXPECT_EQ(Pixel(*glow.emissiveTexture, 0, 0), (std::vector<uint8_t>{64, 64, 64, 255}));  // the JPEG's halves
        EXPECT_EQ(Pixel(*glow.emissiveTexture, 15, 7), (std::vector<uint8_t>{192, 192, 192, 255}));
        EXPECT_TRUE(glow.emissiveTexture->sampling.mipmaps);  // no sampler: smooth, mipmapped
        EXPECT_EQ(glow.emissiveTexture->sampling.wrapS, TextureWrap::Repeat);

        const Material& glass = mesh.Sections()[3].material;
        EXPECT_TRUE(glass.transparent);
        EXPECT_FLOAT_EQ(glass.color.a, 0.5f);
        EXPECT_FLOAT_EQ(glass.metallic, 1.0f);
        EXPECT_FLOAT_EQ(glass.roughness, 0.25f);
        EXPECT_LT(glass.alphaCutoff, 0.0f);

        // The first panel lies at file x -2..-1, engine x 1..2.
        EXPECT_FLOAT_EQ(v[0].position.x, 2.0f);
        EXPECT_FLOAT_EQ(v[1].position.x, 1.0f);
        ExpectSameAsFirst(first, v);
    }
}

// Sparse accessors over a base and over zeros, and quantized attributes, read exactly.
TEST(GltfAuthored, SparseAndQuantizedAttributesRead) {
    LogCapture log;
    auto model = GltfModel::FromFile(kCorpus, "Packed.glb");
    ASSERT_TRUE(model);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    struct Case {
        const char* mesh;
        Vec3 corners[3];
    } cases[] = {
        {"Sparse", {{0, 0, 0}, {-1, 0, 0}, {0, 2, 0}}},  // the third corner replaced
        {"Zeros", {{0, 0, 0}, {-3, 0, 0}, {0, 3, 0}}},
        {"Quantized", {{0, 0, 0}, {-100, 0, 0}, {0, 100, 0}}},  // in its own (hundredths) units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        const GltfPart* part = model->Find(c.mesh);
        ASSERT_TRUE(part);
        const auto& v = part->mesh->Vertices();
        ASSERT_EQ(v.size(), 3u);
        for (int k = 0; k < 3; ++k) ExpectNear(v[static_cast<size_t>(k)].position, c.corners[k], "corner");
    }
    const auto& q = model->Find("Quantized")->mesh->Vertices();
    ExpectNear(q[0].normal, {0, 0, 1}, "byte normal 127 is 1");
    EXPECT_EQ(q[0].uv, Vec2(0, 0));  // (0, 1) in the file, v flipped
    EXPECT_EQ(q[1].uv, Vec2(1, 0));
    EXPECT_EQ(q[2].uv, Vec2(0, 1));
    // The scaling node brings the quantized triangle back to metres in the whole model.
    ASSERT_TRUE(model->Merged());
    EXPECT_FLOAT_EQ(model->Merged()->BoundsMin().x, -3.0f);
    EXPECT_FLOAT_EQ(model->Merged()->BoundsMax().y, 3.0f);
}

TEST(GltfAuthored, DracoIsRefusedByName) {
    LogCapture log;
    EXPECT_FALSE(GltfModel::FromFile(kCorpus, "Draco.gltf"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Draco.gltf: compressed with Draco (KHR_draco_mesh_compression)"));
}

TEST(GltfAuthored, UrisResolveBesideTheModelAndNeverAboveTheRoot) {
    struct Case {
        const char* uri;
        const char* folder;
        const char* resolved;  // nullptr: refused
        const char* why;
    } cases[] = {
        {"a/b.bin", "Models", "Models/a/b.bin", nullptr},
        {"./x.bin", "Models", "Models/x.bin", nullptr},
        {"../Tex/t.png", "Models/Car", "Models/Tex/t.png", nullptr},
        {"x/../../y.bin", "Models", "y.bin", nullptr},
        {"~/x.bin", "Models", "Models/~/x.bin", nullptr},  // no expansion: a folder named ~
        {"$HOME/x.bin", "", "$HOME/x.bin", nullptr},
        {"../../x.bin", "Models", nullptr, "leads outside the asset folder"},
        {"/etc/hostname", "Models", nullptr, "is an absolute path"},
        {"file:///etc/hostname", "Models", nullptr, "is a URL or a drive path"},
        {"https://example.com/x.bin", "Models", nullptr, "is a URL or a drive path"},
        {"C:/x.bin", "Models", nullptr, "is a URL or a drive path"},
        {"sub\\x.bin", "Models", nullptr, "uses backslashes"},
        {"x\n.bin", "Models", nullptr, "control characters"},
        {"", "Models", nullptr, "is an empty path"},
        {"..", "Models", nullptr, "names a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        std::string out, why;
        const bool ok = GltfModel::ResolveUri(c.uri, c.folder, out, why);
        EXPECT_EQ(ok, c.resolved != nullptr);
        if (c.resolved) {
            EXPECT_EQ(out, c.resolved);
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

// A model whose buffer or image is refused: the error names the model and the file and says
// why; a refused buffer refuses the model, a refused image only leaves its texture out.
TEST(GltfAuthored, RefusedFilesNameTheModelAndTheReason) {
    testing_support::TempDir dir;
    const auto models = dir.Path() / "Resources" / "Models";
    std::filesystem::create_directories(models / "dir.bin");
    Write(dir.Path() / "secret.bin", std::string(36, '\0'));
    Write(models / "ok.bin", std::string(36, '\0'));
    std::filesystem::create_symlink(dir.Path() / "secret.bin", models / "link.bin");
    Write(models / "big.bin", "");
    std::filesystem::resize_file(models / "big.bin", GltfModel::kMaxFileBytes + 1);
    auto model = [](const std::string& buffer, const std::string& image) {
        std::string images;
        if (!image.empty())
            images =
                R"(, "images": [{"uri": ")" + image +
                R"("}], "textures": [{"source": 0}], "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}])";
        return R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
            "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0})" +
               std::string(image.empty() ? "" : R"(, "material": 0)") + R"(}]}],
            "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
            "bufferViews": [{"buffer": 0, "byteLength": 36}],
            "buffers": [{"byteLength": 36, "uri": ")" +
               buffer + R"("}])" + images + "}";
    };
    struct Case {
        const char* uri;
        const char* why;
    } refused[] = {
        {"../../secret.bin", "leads outside the asset folder"},
        {"%2E%2E/%2E%2E/secret.bin", "leads outside the asset folder"},  // decoded first
        {"/etc/hostname", "is an absolute path"},
        {"file:///etc/hostname", "is a URL"},
        {"link.bin", "leads outside the asset folder"},
        {"dir.bin", "is not a regular file"},
        {"big.bin", "is larger than 64 MiB"},
        {"missing.bin", "does not exist"},
        {"~/ok.bin", "does not exist"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.uri);
        Write(models / "Box.gltf", model(c.uri, ""));
        LogCapture log;
        EXPECT_FALSE(GltfModel::FromFile(dir.Path() / "Resources", "Models/Box.gltf"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Box.gltf: buffer \"")) << log.Lines().at(0).text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << log.Lines().at(0).text;
    }
    {
        Write(models / "Box.gltf", model("ok.bin", "../../secret.png"));
        LogCapture log;
        auto m = GltfModel::FromFile(dir.Path() / "Resources", "Models/Box.gltf");
        ASSERT_TRUE(m);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, "Box.gltf: image \"../../secret.png\" leads outside the asset folder"));
        EXPECT_FALSE(m->Find("Tri")->mesh->Sections().at(0).material.texture);
    }
    // Read from memory, a model cannot name files at all.
    std::ifstream in(models / "Box.gltf", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LogCapture log;
    EXPECT_FALSE(GltfModel::FromBytes(bytes, "memory.gltf"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "memory.gltf: buffer \"ok.bin\" is a separate file"));
}

// A template naming a model that does not load says which file and why, not that the field has
// the wrong type.
TEST(GltfAuthored, TemplateRefusalNamesTheModelFile) {
    RegisterRenderComponents();
    testing_support::TempDir dir;
    Write(dir.Path() / "Resources" / "Models" / "Far.gltf",
          R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4, "uri": "../../../etc/passwd"}]})");
    testing_support::TestWorld world(dir.Path());
    LogCapture log;
    SceneObject* o =
        world.FromJson(R"({"name": "Prop", "components": [{"type": "MeshRenderer", "mesh": "Models/Far.gltf"}]})");
    ASSERT_TRUE(o);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Far.gltf: buffer \"../../../etc/passwd\" leads outside the asset folder"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "field \"mesh\": \"Models/Far.gltf\" did not load"));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "wrong type"));
}

// With "fromModel" a renderer draws each primitive with the file's material, tinted by its own
// colour, blended ones in the transparent pass; without it, its own material draws the mesh.
TEST(GltfAuthored, FromModelDrawsEachPrimitiveWithItsMaterial) {
    RegisterRenderComponents();
    testing_support::TempDir dir;
    CopyCorpus(dir.Path());
    testing_support::TestWorld world(dir.Path());
    world.FromJson(
        R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0.5, -6], "components": [{"type": "Camera"}]})");
    SceneObject* o = world.FromJson(R"({"name": "Panels", "components": [{"type": "MeshRenderer",
        "mesh": "Models/Panels.gltf#Panels", "material": {"fromModel": true, "color": [0.5, 1, 1, 1]}}]})");
    ASSERT_TRUE(o);
    world.Frames(1);
    const RenderFrame& f = world.GetEngine().GetSystem<RenderSystem>().LastFrame();
    ASSERT_EQ(f.opaque.size(), 3u);
    ASSERT_EQ(f.transparent.size(), 1u);
    EXPECT_EQ(f.opaque[0].firstIndex, 0u);
    EXPECT_EQ(f.opaque[0].indexCount, 6u);
    EXPECT_FLOAT_EQ(f.opaque[0].material.color.r, 0.5f);  // white checker, tinted
    EXPECT_TRUE(f.opaque[0].material.texture);
    EXPECT_FLOAT_EQ(f.opaque[1].material.alphaCutoff, 0.5f);
    EXPECT_EQ(f.transparent[0].firstIndex, 18u);
    EXPECT_FLOAT_EQ(f.transparent[0].material.color.a, 0.5f);

    o->GetComponent<MeshRenderer>()->material.fromModel = false;
    world.Frames(1);
    const RenderFrame& g = world.GetEngine().GetSystem<RenderSystem>().LastFrame();
    ASSERT_EQ(g.opaque.size(), 1u);
    EXPECT_EQ(g.opaque[0].indexCount, 0u);  // the whole mesh
    EXPECT_FALSE(g.opaque[0].material.texture);
}

// The skinned column, bound to the template's bones by name: at rest it lies as bound; with
// the upper bone turned 90 degrees about Z the vertices move as worked out by hand below.
TEST(GltfAuthored, SkinnedColumnFollowsItsBonesAsComputedByHand) {
    RegisterRenderComponents();
    testing_support::TempDir dir;
    CopyCorpus(dir.Path());
    testing_support::TestWorld world(dir.Path());
    // Facing the figure: the frame holds only what the camera sees.
    world.FromJson(
        R"({"name": "Cam", "tag": "MainCamera", "position": [5, 1, -6], "components": [{"type": "Camera"}]})");
    SceneObject* fig = world.FromJson(R"({"name": "Fig", "position": [5, 0, 0], "children": [
        {"name": "Lower", "children": [{"name": "Upper", "position": [0, 1, 0]}]},
        {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Models/Bend.glb#Column"}]}]})");
    ASSERT_TRUE(fig);
    auto* skinned = fig->GetTransform().Find("Body")->GetSceneObject().GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned && skinned->mesh && skinned->mesh->Skin());
    const Mesh& mesh = *skinned->mesh;
    EXPECT_EQ(mesh.Skin()->joints, (std::vector<std::string>{"Lower", "Upper"}));

    // Where each bind-pose corner at engine (0.1, y, 0.1) must land, the figure 5 m along +x.
    // At rest: where it was bound, moved with the figure. Bent (Upper turned +90 degrees about
    // Z, which maps (x, y) to (-y, x) around the joint at y = 1): a corner at height y on the
    // upper bone is (0.1, y - 1) from the joint, turned to (1 - y, 0.1), so it lands at
    // (1 - y, 1.1); the ring at y = 1, half on each bone, lands halfway between (0.1, 1) and
    // (0, 1.1).
    struct Expect {
        float y;
        Vec3 rest, bent;
    } table[] = {
        {0.0f, {5.1f, 0.0f, 0.1f}, {5.1f, 0.0f, 0.1f}},   {0.5f, {5.1f, 0.5f, 0.1f}, {5.1f, 0.5f, 0.1f}},
        {1.0f, {5.1f, 1.0f, 0.1f}, {5.05f, 1.05f, 0.1f}}, {1.5f, {5.1f, 1.5f, 0.1f}, {4.5f, 1.1f, 0.1f}},
        {2.0f, {5.1f, 2.0f, 0.1f}, {4.0f, 1.1f, 0.1f}},
    };
    auto check = [&](bool bent) {
        const std::vector<Mat4> joints = skinned->JointMatrices();
        ASSERT_EQ(joints.size(), 2u);
        std::set<float> seen;  // flat shading repeats a corner in each of its triangles
        for (size_t i = 0; i < mesh.Vertices().size(); ++i) {
            const Vec3 p = mesh.Vertices()[i].position;
            if (std::fabs(p.x - 0.1f) > 1e-5f || std::fabs(p.z - 0.1f) > 1e-5f) continue;
            for (const Expect& e : table)
                if (std::fabs(p.y - e.y) < 1e-5f) {
                    seen.insert(e.y);
                    const Vec3 got = Vec3(SkinMatrix(mesh.Skin()->vertices[i], joints) * glm::vec4(p, 1.0f));
                    ExpectNear(got, bent ? e.bent : e.rest, "corner at y " + std::to_string(e.y));
                }
        }
        EXPECT_EQ(seen.size(), 5u);
    };
    check(false);
    fig->GetTransform().Find("Lower/Upper")->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    check(true);

    // The renderer hands those joints to the backend, which draws the mesh with them.
    world.Frames(1);
    const RenderFrame& f = world.GetEngine().GetSystem<RenderSystem>().LastFrame();
    ASSERT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.opaque[0].joints.size(), 2u);

    // A bone the template lacks: said once, and the mesh is drawn rigid.
    LogCapture log;
    fig->GetTransform().Find("Lower/Upper")->GetSceneObject().SetName("Elsewhere");
    skinned->mesh = GltfModel::FromFile(kCorpus, "Bend.glb")->Find("Column")->mesh;
    world.Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no bone named \"Upper\"; drawn in its bind pose"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(world.GetEngine().GetSystem<RenderSystem>().LastFrame().opaque.at(0).joints.empty());
}

// The figure Blender exported, as a binary and as text with its files beside it: the same
// skinned, textured, vertex-coloured column either way, bending with its bones.
TEST(GltfAuthored, BlenderExportsReadAlikeAndBend) {
    std::vector<MeshVertex> first;
    for (const char* file : {"Blender.glb", "Blender.gltf"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        auto model = GltfModel::FromFile(kCorpus, file);
        ASSERT_TRUE(model);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        const GltfPart* part = model->Find("Column");
        ASSERT_TRUE(part);
        const Mesh& mesh = *part->mesh;
        ASSERT_EQ(mesh.Vertices().size(), 184u);
        EXPECT_EQ(mesh.Indices().size(), 420u);
        ASSERT_TRUE(mesh.Skin());
        EXPECT_EQ(mesh.Skin()->joints, (std::vector<std::string>{"Lower", "Upper"}));
        ASSERT_EQ(mesh.Sections().size(), 1u);
        const Material& m = mesh.Sections()[0].material;
        EXPECT_TRUE(m.doubleSided);
        EXPECT_NEAR(m.roughness, 0.8f, 1e-6f);
        ASSERT_TRUE(m.texture);
        EXPECT_EQ(Pixel(*m.texture, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(Pixel(*m.texture, 3, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
        EXPECT_FALSE(m.texture->sampling.linearMag);  // "Closest" in Blender

        // Bottom ring darkened by its vertex colour; the weights blend over 0.75 to 1.25 m.
        std::vector<Mat4> bent = {Mat4(1.0f), glm::translate(Mat4(1.0f), Vec3(0, 1, 0)) *
                                                  glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1))) *
                                                  mesh.Skin()->inverseBind[1]};
        for (size_t i = 0; i < mesh.Vertices().size(); ++i) {
            const MeshVertex& v = mesh.Vertices()[i];
            const VertexSkin& s = mesh.Skin()->vertices[i];
            const float upper = s.joints[0] == 1.0f ? s.weights[0] : s.joints[1] == 1.0f ? s.weights[1] : 0.0f;
            EXPECT_NEAR(upper, std::clamp((v.position.y - 0.75f) / 0.5f, 0.0f, 1.0f), 2e-3f) << i;
            // Linear 0.25 grey is sRGB 0.537.
            EXPECT_NEAR(v.color.r, v.position.y < 1e-4f ? 0.5371f : 1.0f, 1e-3f) << i;
            // The top ring, on the upper bone alone, turns about the joint: (x, y) -> (1 - y, 1 + x).
            if (v.position.y > 1.99f) {
                const Vec3 got = Vec3(SkinMatrix(s, bent) * glm::vec4(v.position, 1.0f));
                EXPECT_NEAR(got.x, 1 - v.position.y, 1e-4f);
                EXPECT_NEAR(got.y, 1 + v.position.x, 1e-4f);
                EXPECT_NEAR(got.z, v.position.z, 1e-4f);
            }
        }
        ExpectSameAsFirst(first, mesh.Vertices());
    }
}

// An image that is neither PNG nor JPEG, or whose header claims more pixels than may be
// decoded, is refused by name before any pixel is allocated.
TEST(GltfAuthored, ImagesOtherThanPngAndJpegOrTooLargeAreRefused) {
    auto be32 = [](std::vector<unsigned char>& out, uint32_t v) {
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    std::vector<unsigned char> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    be32(huge, 13);
    huge.insert(huge.end(), {'I', 'H', 'D', 'R'});
    be32(huge, 9000);
    be32(huge, 9000);
    huge.insert(huge.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    LogCapture log;
    EXPECT_FALSE(Texture::FromEncoded(huge.data(), huge.size(), "huge.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "huge.png is 9000 x 9000 pixels, over the limit of 4096"));
    EXPECT_FALSE(Texture::FromEncoded(reinterpret_cast<const unsigned char*>(gif.data()), gif.size(), "anim.gif"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "anim.gif: neither a PNG nor a JPEG image"));
}

// The character, the enemy and the boss as one skinned mesh each over the shipped rigs: at rest
// on the bones of their rigid-part look the skinned vertices are exactly the rigid parts'
// corners, and the corners near a joint are shared with the parent bone.
TEST(GltfAuthored, FigureBodiesAreTheirRigidPartsSkinnedOverTheRig) {
    RegisterRenderComponents();
    const std::filesystem::path assets = SLOWFIRE_SOURCE_ASSETS;
    struct Case {
        const char* figure;
        const char* body;
        size_t sections, joints;
    } cases[] = {{"Player/A001Parts.json", "Models/Character.glb#Body", 6, 7},
                 {"Enemies/EnemyParts.json", "Models/Enemy.glb#EnemyBody", 7, 8},
                 {"Enemies/BossParts.json", "Models/Enemy.glb#BossBody", 6, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure);
        testing_support::TestWorld world(assets);
        LogCapture quiet;  // the game's components are left out of the rig
        SceneObject* fig = world.FromJson(testing_support::FigureRig(assets / "Resources" / "Prefabs" / c.figure));
        ASSERT_TRUE(fig);
        fig->GetTransform().SetPosition({2, 0, 3});
        SceneObject* body = world.FromJson(R"({"name": "Body", "components": [{"type": "SkinnedMeshRenderer",
            "mesh": ")" + std::string(c.body) +
                                           R"(", "material": {"fromModel": true}}]})");
        ASSERT_TRUE(body);
        body->GetTransform().SetParent(&fig->GetTransform(), false);
        auto* skinned = body->GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(skinned->mesh && skinned->mesh->Skin());
        const Mesh& mesh = *skinned->mesh;
        EXPECT_EQ(mesh.Sections().size(), c.sections);
        const std::vector<Mat4> joints = skinned->JointMatrices();
        ASSERT_EQ(joints.size(), c.joints);  // the enemies' jacket has a joint of its own

        std::vector<Vec3> rigid;
        for (SkinnedMeshRenderer* r : fig->GetComponentsInChildren<SkinnedMeshRenderer>()) {
            if (r == skinned) continue;
            ASSERT_TRUE(r->mesh);
            const Mat4 m = r->GetTransform().LocalToWorldMatrix();
            for (const MeshVertex& v : r->mesh->Vertices()) rigid.push_back(Vec3(m * glm::vec4(v.position, 1.0f)));
        }
        ASSERT_EQ(rigid.size(), mesh.Vertices().size());
        std::set<float> bent;  // the bones whose corners are shared with their parent
        for (size_t i = 0; i < mesh.Vertices().size(); ++i) {
            const VertexSkin& s = mesh.Skin()->vertices[i];
            if (s.weights[0] > 0 && s.weights[1] > 0) bent.insert(s.joints[0]);
            const Vec3 p = Vec3(SkinMatrix(s, joints) * glm::vec4(mesh.Vertices()[i].position, 1.0f));
            float nearest = 1e9f;
            for (const Vec3& q : rigid) nearest = std::min(nearest, glm::length(p - q));
            ASSERT_LT(nearest, 1e-4f) << "vertex " << i;
        }
        // Head, arms and legs (joints 2 to 6) meet their parent softly; a torso whose box has no
        // corner near its joint may stay rigid on the hips.
        for (float j : {2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) EXPECT_TRUE(bent.count(j)) << "joint " << j;
    }
    // The player's colours come with its body, one named section each: the shirt is #1E88E5.
    auto model = GltfModel::FromFile(assets / "Resources", "Models/Character.glb");
    ASSERT_TRUE(model && model->Find("Body"));
    const std::vector<MeshSection>& sections = model->Find("Body")->mesh->Sections();
    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(sections[1].name, "Shirt");
    const Color shirt = sections[1].material.color;
    EXPECT_NEAR(shirt.r, 0x1E / 255.0f, 1e-3f);
    EXPECT_NEAR(shirt.g, 0x88 / 255.0f, 1e-3f);
    EXPECT_NEAR(shirt.b, 0xE5 / 255.0f, 1e-3f);
}

// Outfits dress the one skinned body section by section: each drawn section takes the colour
// the template lists for it (the file's colour where it lists none), and the rigid-part look
// draws every part in that same colour. A listed name the mesh lacks is said once.
TEST(GltfAuthored, OutfitsColourTheSkinnedBodyBySection) {
    RegisterRenderComponents();
    const std::filesystem::path assets = SLOWFIRE_SOURCE_ASSETS;
    const std::filesystem::path prefabs = assets / "Resources" / "Prefabs";
    auto hex = [](uint32_t rgb) {
        return Color{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
    };
    struct Case {
        const char* outfit;
        const char* section;
        uint32_t rgb;
    } cases[] = {{"A001", "Shirt", 0x1E88E5},    {"A002", "Shirt", 0xE53935}, {"A002", "Trousers", 0x263238},
                 {"A002", "Hair", 0x212121},     {"A002", "Shoes", 0x212121}, {"A002", "Skin", 0xF2C19E},
                 {"A004", "Trousers", 0xECEFF1}, {"A004", "Eyes", 0x212121}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outfit) + " " + c.section);
        testing_support::TestWorld world(assets);
        world.FromJson(
            R"({"name": "Cam", "tag": "MainCamera", "position": [0, 1, -4], "components": [{"type": "Camera"}]})");
        SceneObject* fig =
            world.FromJson(testing_support::FigureRig(prefabs / "Player" / (c.outfit + std::string(".json"))));
        ASSERT_TRUE(fig);
        Transform* body = fig->GetTransform().Find("Figure");
        ASSERT_TRUE(body);
        auto* skinned = body->GetSceneObject().GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(skinned && skinned->mesh && skinned->mesh->Skin());
        EXPECT_EQ(fig->GetComponentsInChildren<SkinnedMeshRenderer>().size(), 1u);  // nothing rigid beside it
        world.Frames(1);
        uint32_t firstIndex = UINT32_MAX;
        for (const MeshSection& s : skinned->mesh->Sections())
            if (s.name == c.section) firstIndex = s.firstIndex;
        ASSERT_NE(firstIndex, UINT32_MAX);
        int drawn = 0;
        for (const MeshDraw& d : world.GetEngine().GetSystem<RenderSystem>().LastFrame().opaque) {
            if (d.mesh != skinned->mesh || d.firstIndex != firstIndex) continue;
            ++drawn;
            EXPECT_EQ(d.material.color, hex(c.rgb));
            EXPECT_FALSE(d.joints.empty());  // drawn bent by the bones, not rigid
        }
        EXPECT_EQ(drawn, 1);
    }
    // The rigid-part look of A001 draws its parts in the body's section colours.
    testing_support::TestWorld world(assets);
    SceneObject* parts = world.FromJson(testing_support::FigureRig(prefabs / "Player" / "A001Parts.json"));
    ASSERT_TRUE(parts);
    Transform* sleeve =
        parts->GetTransform().Find("mixamorig:Hips/mixamorig:Spine/mixamorig:LeftArm/mixamorig:LeftArmMesh");
    ASSERT_TRUE(sleeve);
    EXPECT_EQ(sleeve->GetSceneObject().GetComponent<SkinnedMeshRenderer>()->material.color, hex(0x1E88E5));

    LogCapture log;
    world.FromJson(R"({"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]})");
    world.FromJson(R"({"name": "Typo", "components": [{"type": "SkinnedMeshRenderer",
        "mesh": "Models/Character.glb#Body", "material": {"fromModel": true, "sections": [{"name": "Shrit",
        "color": "#FF0000"}]}}]})");
    world.Frames(2);
    int said = 0;
    for (const LogCapture::Line& l : log.Lines())
        said += l.text.find("Character.glb#Body has no section \"Shrit\" to colour") != std::string::npos;
    EXPECT_EQ(said, 1);
}
