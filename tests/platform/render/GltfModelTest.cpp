/*
 * Checks how glTF models are decoded into meshes and materials, how resource paths reach them, and
 * how scenes behave when a model is broken. Most input is made in memory: a JSON document with two
 * meshes is edited, paired with a small float buffer, packed into a binary container and handed to
 * the loader. Other tests write such bytes under a temporary resource root, or read the shipped
 * assets. Errors are observed through a log capture, which has to exist before the load whose
 * messages it checks. Edits depend on the positions of entries in the shared document, so its
 * arrays must keep their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// Resource root for the tests on shipped assets. The models and templates themselves lie one level
// down, in "Resources", which the direct file reads add by hand.
const std::filesystem::path kAssets = SLOWFIRE_SOURCE_ASSETS;

// Packs a header, a JSON chunk and, if asked for, a binary chunk. With withBin false the chunk is
// left out entirely, header included, which differs from a chunk of length zero.
std::vector<unsigned char> Glb(const std::string& json, const std::vector<unsigned char>& bin, bool withBin = true) {
    // Chunks must end on a 4-byte boundary, and the padding counts towards the chunk length. JSON
    // is padded with spaces because they leave the text valid; a 401-character document becomes
    // 404 bytes.
    std::string js = json;
    while (js.size() % 4) js += ' ';
    // The binary chunk is padded with zeros instead. The buffer's byteLength in the JSON can
    // therefore be up to three bytes smaller than the chunk.
    std::vector<unsigned char> b = bin;
    while (b.size() % 4) b.push_back(0);
    std::vector<unsigned char> out;
    // Writes the low byte first, as the container demands, whatever the host's byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // 12 bytes of file header plus 8 bytes of header per chunk. With 404 bytes of JSON and the
    // 36-byte triangle this gives 12 + 8 + 404 + 8 + 36 = 468.
    const uint32_t total =
        12 + 8 + static_cast<uint32_t>(js.size()) + (withBin ? 8 + static_cast<uint32_t>(b.size()) : 0);
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    u32(total);
    u32(static_cast<uint32_t>(js.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), js.begin(), js.end());
    if (withBin) {
        u32(static_cast<uint32_t>(b.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// One right-handed triangle facing +Z (the glTF front), 36 bytes of positions.
std::vector<unsigned char> TriangleBin() {
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Nine floats of 4 bytes give 36, the byteLength that TriangleModel declares for its buffer
    // and its view; the two must change together.
    std::vector<unsigned char> out(sizeof p);
    std::memcpy(out.data(), p, sizeof p);
    return out;
}

// Two meshes over the same triangle: "Plain" and "Skinned" (node 1 uses skin 0), with the
// given skin joints, POSITION accessor count and buffer uri; bad values break one mesh only
// where the format allows it.
nlohmann::json TriangleModel() {
    // Both meshes read accessor 0, so a test that breaks one mesh appends a new accessor and view,
    // which get index 1, and points only that mesh at them. Mesh 0 is "Plain" and mesh 1
    // "Skinned". Only "Plain" has a material, and neither supplies normals.
    return nlohmann::json::parse(R"({
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1, 2]}],
        "nodes": [{"name": "A", "mesh": 0, "translation": [0, 0, 5]}, {"name": "B", "mesh": 1, "skin": 0},
                  {"name": "Bone"}],
        "skins": [{"name": "Rig", "joints": [2]}],
        "meshes": [{"name": "Plain", "primitives": [{"attributes": {"POSITION": 0}, "material": 0}]},
                   {"name": "Skinned", "primitives": [{"attributes": {"POSITION": 0}}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.21404, 1.0, 0.0, 0.5]}, "alphaMode": "BLEND"}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}],
        "buffers": [{"byteLength": 36}]
    })");
}

// Midpoint of the bounding box, not the average of the vertices, so densely modelled areas do not
// pull it to one side.
Vec3 Centre(const Mesh& m) { return (m.BoundsMin() + m.BoundsMax()) * 0.5f; }

}  // namespace

// The file's +Z front stays the engine's +Z front, x is mirrored into the left-handed frame,
// and the triangle still winds towards its normal.
TEST(GltfModel, ConvertsHandednessAndKeepsWindingAndNodePlacement) {
    LogCapture log;
    auto model = GltfModel::FromBytes(Glb(TriangleModel().dump(), TriangleBin()), "tri.glb");
    ASSERT_TRUE(model);
    const GltfPart* plain = model->Find("Plain");
    ASSERT_TRUE(plain);
    const auto& v = plain->mesh->Vertices();
    const auto& i = plain->mesh->Indices();
    ASSERT_EQ(i.size(), 3u);
    EXPECT_FLOAT_EQ(v[1].position.x, -1.0f);  // (1, 0, 0) in the file
    // Mirroring x alone would turn the triangle over: (0,0,0), (-1,0,0), (0,1,0) in file order
    // gives a cross product of z = -1. A positive z therefore shows that the index order was
    // reversed along with the mirroring.
    const Vec3 face = glm::cross(v[i[1]].position - v[i[0]].position, v[i[2]].position - v[i[0]].position);
    EXPECT_GT(face.z, 0);
    // The file has no normals, so this one was made by the loader and has to agree with the
    // reversed winding.
    EXPECT_GT(glm::dot(face, v[i[0]].normal), 0);
    // Material: linear 0.214 is sRGB 0.5; blending makes it transparent.
    EXPECT_NEAR(plain->material.color.r, 0.5f, 2e-3f);
    // Alpha is coverage, not colour, so it stays 0.5 and does not go through the sRGB curve.
    EXPECT_FLOAT_EQ(plain->material.color.a, 0.5f);
    EXPECT_TRUE(plain->material.transparent);
    // The skinned mesh keeps its joint names; the merged mesh places node A 5 m forward.
    const GltfPart* skinned = model->Find("Skinned");
    ASSERT_TRUE(skinned);
    // Joint 2 is a node index in the file; the part holds that node's name instead.
    EXPECT_EQ(skinned->joints, std::vector<std::string>{"Bone"});
    ASSERT_TRUE(model->Merged());
    // Three indices from node A and three from node B. Only A is moved, so the largest z is A's
    // translation of 5.
    EXPECT_EQ(model->Merged()->Indices().size(), 6u);
    EXPECT_FLOAT_EQ(model->Merged()->BoundsMax().z, 5.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Broken files are logged with their path; a broken mesh is skipped and the rest kept; a file
// that cannot be read yields nothing. None of them may crash.
TEST(GltfModel, BrokenFilesAreLoggedAndSkipped) {
    const std::vector<unsigned char> good = Glb(TriangleModel().dump(), TriangleBin());
    // One broken file and what should come of it. The bytes are built by a function, so each file,
    // including the one with 100000 extra nodes, is made only when its turn comes.
    struct Case {
        const char* name;
        std::function<std::vector<unsigned char>()> bytes;
        bool loads;           // a model comes back
        const char* skipped;  // the mesh that must be missing, or nullptr; the other one stays
        const char* message;  // a fragment of the error line
    };
    const std::vector<Case> cases = {
        {"truncated",
         [&] { return std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)); },
         false, nullptr, "truncated.glb"},
        {"wrong magic",
         [&] {
             // Works on a copy, because the good bytes are used again by the loop of cuts at the
             // end.
             auto b = good;
             b[0] = 'X';
             return b;
         },
         false, nullptr, "wrong magic"},
        {"empty", [] { return std::vector<unsigned char>(); }, false, nullptr, "wrong magic"},
        {"missing binary chunk", [&] { return Glb(TriangleModel().dump(), {}, false); }, false, nullptr,
         "missing binary chunk.glb"},
        {"missing buffer",
         [&] {
             auto j = TriangleModel();
             // The new accessor 1 uses view 1, which names buffer 3 while the file has only buffer
             // 0. "Plain" still reads accessor 0 and must survive.
             j["meshes"][1]["primitives"][0]["attributes"]["POSITION"] = 1;
             j["accessors"].push_back({{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}});
             j["bufferViews"].push_back({{"buffer", 3}, {"byteOffset", 0}, {"byteLength", 36}});
             return Glb(j.dump(), TriangleBin());
         },
         true, "Skinned", "names a missing buffer"},
        {"external buffer",
         [&] {
             auto j = TriangleModel();
             // A uri on the only buffer would have its data come from outside the container. The
             // whole file is refused, even though a binary chunk is present.
             j["buffers"][0]["uri"] = "../../outside.bin";
             return Glb(j.dump(), TriangleBin());
         },
         false, nullptr, "external buffer.glb"},
        {"skin naming a bone that does not exist",
         [&] {
             auto j = TriangleModel();
             // Node 2 is valid and node 9 is not, since the document has nodes 0 to 2. One bad
             // joint is enough to drop the mesh that uses the skin.
             j["skins"][0]["joints"] = {2, 9};
             return Glb(j.dump(), TriangleBin());
         },
         true, "Skinned", "joint node 9, which does not exist"},
        {"vertex naming a joint past the skin",
         [&] {
             auto j = TriangleModel();
             // Four one-byte joint indices for each of the three vertices. The last vertex names
             // joint 4, while the skin has a single joint, so only 0 is in range.
             const std::vector<unsigned char> joints = {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};
             auto bin = TriangleBin();
             bin.insert(bin.end(), joints.begin(), joints.end());
             // The extra bytes follow the 36 bytes of positions, and the declared length has to
             // grow with them; otherwise the new view would be out of range and a different error
             // would be tested.
             j["buffers"][0]["byteLength"] = bin.size();
             j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 12}});
             j["accessors"].push_back({{"bufferView", 1}, {"componentType", 5121}, {"count", 3}, {"type", "VEC4"}});
             j["meshes"][1]["primitives"][0]["attributes"]["JOINTS_0"] = 1;
             return Glb(j.dump(), bin);
         },
         true, "Skinned", "names joint 4 of a skin with 1"},
        {"accessor past its buffer",
         [&] {
             auto j = TriangleModel();
             // Three billion elements of 12 bytes make 36 billion bytes. The count does not fit a
             // signed 32-bit integer and the product does not fit an unsigned one, so the range
             // check has to hold for sizes beyond 32 bits.
             j["accessors"].push_back(
                 {{"bufferView", 0}, {"componentType", 5126}, {"count", 3000000000u}, {"type", "VEC3"}});
             j["meshes"][1]["primitives"][0]["attributes"]["POSITION"] = 1;
             return Glb(j.dump(), TriangleBin());
         },
         true, "Skinned", "reaches past the end"},
        {"index past the vertices",
         [&] {
             auto j = TriangleModel();
             // The indices are 0, 1 and 7, with 7 past the last vertex, 2. The fourth byte is
             // filler, which is why the view is 3 bytes long.
             const std::vector<unsigned char> idx = {0, 1, 7, 0};
             auto bin = TriangleBin();
             bin.insert(bin.end(), idx.begin(), idx.end());
             j["buffers"][0]["byteLength"] = bin.size();
             j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 3}});
             j["accessors"].push_back({{"bufferView", 1}, {"componentType", 5121}, {"count", 3}, {"type", "SCALAR"}});
             j["meshes"][1]["primitives"][0]["indices"] = 1;
             return Glb(j.dump(), bin);
         },
         true, "Skinned", "index 7 is past the 3 vertices"},
        {"image past its buffer",
         [&] {
             auto j = TriangleModel();
             // The view lies within the buffer at its start, offset 8, but not at its end. No
             // material uses the image, so the error is logged and no mesh is lost.
             j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 8}, {"byteLength", 100000}});
             j["images"] = {{{"bufferView", 1}, {"mimeType", "image/png"}}};
             return Glb(j.dump(), TriangleBin());
         },
         true, nullptr, "image 0 reaches past the end of its buffer"},
        {"deep node chain",
         [&] {
             auto j = TriangleModel();
             // Each new node names the one after it as its child: node 3 points to 4, and so on to
             // node 100002, which points to the mesh node pushed below as 100003. Node 3 then
             // becomes a scene root, so reaching that mesh means descending the whole chain, which
             // would exhaust the stack if every level took a deep call frame.
             for (int i = 0; i < 100000; ++i)
                 j["nodes"].push_back({{"children", {static_cast<int>(j["nodes"].size()) + 1}}});
             j["nodes"].push_back({{"mesh", 0}});
             j["scenes"][0]["nodes"].push_back(3);
             return Glb(j.dump(), TriangleBin());
         },
         true, nullptr, nullptr},
        {"node cycle",
         [&] {
             auto j = TriangleModel();
             // A and B are each other's child, and both are scene roots too. The walk has to end
             // by itself, and both meshes were valid to begin with, so the model still loads.
             j["nodes"][0]["children"] = {1};
             j["nodes"][1]["children"] = {0};
             return Glb(j.dump(), TriangleBin());
         },
         true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps an earlier case's errors from satisfying this one's
        // checks.
        LogCapture log;
        auto model = GltfModel::FromBytes(c.bytes(), std::string(c.name) + ".glb");
        EXPECT_EQ(model != nullptr, c.loads);
        // The two node cases carry no message: there it is enough that loading returns and "Plain"
        // is found.
        if (c.message) {
            // The failure text shows the first logged line, and the empty check keeps a silent
            // load from indexing into an empty list.
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
            EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(c.name) + ".glb"));
        }
        if (model) {
            EXPECT_TRUE(model->Find("Plain"));
            if (c.skipped) {
                EXPECT_FALSE(model->Find(c.skipped));
            }
        }
    }
    // Every cut of a good file is refused or read, never read past its end.
    for (size_t n = 0; n < good.size(); n += 7) {
        LogCapture quiet;
        auto model = GltfModel::FromBytes(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(n)),
                                          "cut.glb");
        EXPECT_FALSE(model) << n;
    }
}

// Through the resource layer: "File.glb#Part" names one mesh, "File.glb" the whole scene; both
// are cached by path, and a missing file or part is logged and yields nothing.
TEST(GltfModel, LoadsThroughResourcesByPath) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Resources" / "Models");
    const auto bytes = Glb(TriangleModel().dump(), TriangleBin());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(dir.Path() / "Resources" / "Models" / "Tri.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    Resources res(dir.Path());
    auto part = res.Load<Mesh>("Models/Tri.glb#Plain");
    ASSERT_TRUE(part);
    // Equality here means the same shared mesh, not merely equal geometry.
    EXPECT_EQ(part, res.Load<Mesh>("Models/Tri.glb#Plain"));
    EXPECT_EQ(part->ResourcePath(), "Models/Tri.glb#Plain");
    auto whole = res.Load<Mesh>("Models/Tri.glb");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->Indices().size(), 6u);
    // The same path was just loaded as a mesh, so the requested type has to count as well as the
    // path.
    auto material = res.Load<Material>("Models/Tri.glb#Plain");
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->transparent);

    LogCapture log;
    EXPECT_FALSE(res.Load<Mesh>("Models/Tri.glb#Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no mesh named \"Nope\""));
    EXPECT_FALSE(res.Load<Mesh>("Models/Gone.glb#Plain"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Gone.glb: no such file"));
    EXPECT_FALSE(res.Load<Mesh>("../Models/Tri.glb#Plain"));
}

// The shipped models: every part is closed-looking geometry whose triangles wind the way their
// normals point, and the fronts face +Z (eyes and shoe tips ahead, the car's lamps at +X).
TEST(GltfModel, ShippedModelsWindOutwardsAndFaceForward) {
    LogCapture log;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets / "Resources" / "Models")) {
        if (entry.path().extension() != ".glb") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        auto model = GltfModel::FromFile(entry.path());
        ASSERT_TRUE(model);
        ASSERT_FALSE(model->Parts().empty());
        for (const GltfPart& p : model->Parts()) {
            SCOPED_TRACE(p.name);
            ASSERT_TRUE(p.mesh);
            const auto& v = p.mesh->Vertices();
            const auto& idx = p.mesh->Indices();
            ASSERT_FALSE(idx.empty());
            for (size_t t = 0; t < idx.size(); t += 3) {
                const Vec3 face = glm::cross(v[idx[t + 1]].position - v[idx[t]].position,
                                             v[idx[t + 2]].position - v[idx[t]].position);
                // Strictly greater than zero, so a triangle with no area fails as well as one that
                // is turned over. Only the first corner's normal is compared.
                ASSERT_GT(glm::dot(face, v[idx[t]].normal), 0) << "triangle " << t / 3;
            }
        }
    }
    // Without this count, an empty model folder would pass.
    EXPECT_GT(files, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // Names a part and the side of the origin its centre must lie on, which catches a model that
    // was exported turned round or mirrored.
    struct Facing {
        const char* path;
        int axis;  // 0 = x, 2 = z
        float sign;
    };
    for (const Facing& f : {Facing{"Character.glb#Eyes", 2, 1}, Facing{"Character.glb#Shoe", 2, 1},
                            Facing{"Enemy.glb#Gun", 2, 1}, Facing{"Enemy.glb#ArmRight", 2, 1},
                            Facing{"Character.glb#HandRight", 0, 1}, Facing{"Character.glb#HandLeft", 0, -1}}) {
        SCOPED_TRACE(f.path);
        auto mesh = GltfModel::LoadMesh(kAssets / "Resources", std::string("Models/") + f.path);
        ASSERT_TRUE(mesh);
        // Multiplying by the sign lets one comparison serve both directions: a left hand centred
        // at x = -0.3 gives 0.3. The margin rejects parts that are merely centred on the axis.
        EXPECT_GT(Centre(*mesh)[f.axis] * f.sign, 0.02f);
    }
}

// Parts of several colours point into the palette texture: every corner sits well inside one
// palette cell, so filtering never blends two colours.
TEST(GltfModel, PaletteCoordinatesHitCellCentres) {
    Resources res(kAssets);
    auto palette = res.Load<Texture>("Models/Palette");
    ASSERT_TRUE(palette);
    // Width of a palette cell in texels.
    const float cell = 4.0f;
    int textured = 0;
    for (const char* file : {"Enemy.glb", "Scenery.glb", "Car.glb", "Airdrop.glb"}) {
        auto model = GltfModel::FromFile(kAssets / "Resources" / "Models" / file);
        ASSERT_TRUE(model);
        for (const GltfPart& p : model->Parts()) {
            SCOPED_TRACE(std::string(file) + "#" + p.name);
            for (const MeshVertex& v : p.mesh->Vertices()) {
                // Vertices with a uv of exactly zero are taken as not using the palette; the count
                // below makes sure that some do.
                if (v.uv == Vec2(0.0f)) continue;
                ++textured;
                // Converts to units of cells, where a centre has the fraction 0.5. In a palette 64
                // texels wide, u = 0.09375 is texel 6, and 6 / 4 = 1.5 is the middle of the second
                // cell. The v axis is flipped first.
                const float x = v.uv.x * static_cast<float>(palette->Width()) / cell;
                const float y = (1.0f - v.uv.y) * static_cast<float>(palette->Height()) / cell;
                ASSERT_NEAR(x - std::floor(x), 0.5f, 0.01f);
                ASSERT_NEAR(y - std::floor(y), 0.5f, 0.01f);
            }
        }
    }
    EXPECT_GT(textured, 0);
}

// Every model path a template names resolves to a mesh, so no figure or prop loses a part.
TEST(GltfModel, EveryTemplateModelPathResolves) {
    // Group 1 is the path without its quotes, with the optional "#part" included. The raw string
    // needs its own delimiter because the pattern itself contains a closing parenthesis followed
    // by a quote.
    const std::regex modelPath(R"re("(Models/[^"#]+\.glb(#[^"]*)?)")re");
    Resources res(kAssets);
    int named = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets / "Resources" / "Prefabs")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // The iterators below point into this string, so it has to outlive the loop.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), modelPath); it != std::sregex_iterator(); ++it) {
            ++named;
            EXPECT_TRUE(res.Load<Mesh>((*it)[1].str())) << entry.path() << ": " << (*it)[1].str();
        }
    }
    EXPECT_GT(named, 0);
}

// A figure whose part names a broken model still comes into the scene: the error names the
// file, that part draws nothing, and the parts that loaded draw.
TEST(GltfModel, TemplateWithABrokenModelPartStillBuilds) {
    RegisterRenderComponents();
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Resources" / "Models");
    auto j = TriangleModel();
    // Only the skin is damaged, so Fig.glb still yields "Plain" while "Skinned" is dropped.
    j["skins"][0]["joints"] = {2, 40};
    const auto skinBroken = Glb(j.dump(), TriangleBin());
    std::ofstream(dir.Path() / "Resources" / "Models" / "Fig.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(skinBroken.data()), static_cast<long>(skinBroken.size()));
    const auto good = Glb(TriangleModel().dump(), TriangleBin());
    // Cut.glb loses its last 9 bytes, so no part of it can be loaded.
    std::ofstream(dir.Path() / "Resources" / "Models" / "Cut.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(good.data()), static_cast<long>(good.size() - 9));
    testing_support::TestWorld world(dir.Path());
    LogCapture log;
    world.FromJson(
        R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})");
    SceneObject* fig = world.FromJson(R"({"name": "Fig", "children": [
        {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Models/Fig.glb#Plain"}]},
        {"name": "Arm", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Models/Fig.glb#Skinned"}]},
        {"name": "Leg", "components": [{"type": "MeshRenderer", "mesh": "Models/Cut.glb#Plain"}]}]})");
    ASSERT_TRUE(fig);
    world.Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Fig.glb: mesh \"Skinned\" skipped: skin \"Rig\" names joint node 40"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Cut.glb"));
    ASSERT_EQ(fig->Children().size(), 3u);
    EXPECT_TRUE(fig->Children()[0]->GetComponent<SkinnedMeshRenderer>()->mesh);
    EXPECT_FALSE(fig->Children()[1]->GetComponent<SkinnedMeshRenderer>()->mesh);
    EXPECT_FALSE(fig->Children()[2]->GetComponent<MeshRenderer>()->mesh);
    // Only Body has a mesh to draw. It is counted as opaque although the material in Fig.glb
    // blends, because the template names just the mesh.
    EXPECT_EQ(world.GetEngine().GetSystem<RenderSystem>().LastFrame().opaque.size(), 1u);
}

// Numbers no exporter writes, but a file may hold: normals whose squares overflow, a zero
// rotation and a scale that takes points out of range. Normals stay unit length and points
// finite.
TEST(GltfModel, HostileNumbersGiveUnitNormalsAndFinitePoints) {
    auto j = TriangleModel();
    auto bin = TriangleBin();
    // The square of 3e38 is beyond the float range, so dividing by a plainly computed length would
    // give zero. The third normal is all zeros and has no direction, yet must still come out with
    // unit length.
    const float huge[9] = {3e38f, 3e38f, 3e38f, -3e38f, 1, 0, 0, 0, 0};
    bin.insert(bin.end(), reinterpret_cast<const unsigned char*>(huge),
               reinterpret_cast<const unsigned char*>(huge) + 36);
    j["buffers"][0]["byteLength"] = bin.size();
    j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}});
    j["accessors"].push_back({{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}});
    j["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 1;
    // A zero quaternion has no length to normalise by. The scale of 1e30 fits a float, but its
    // square does not. Both act through node A, so they show up in the merged mesh.
    j["nodes"][0]["rotation"] = {0, 0, 0, 0};
    j["nodes"][0]["scale"] = {1e30, 1e30, 1e30};
    LogCapture log;
    auto model = GltfModel::FromBytes(Glb(j.dump(), bin), "hostile.glb");
    ASSERT_TRUE(model);
    for (const Mesh* m : {model->Find("Plain")->mesh.get(), model->Merged().get()}) {
        ASSERT_TRUE(m);
        for (const MeshVertex& v : m->Vertices()) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        }
    }
    // The overflowing normal keeps its direction.
    const Vec3 n = model->Find("Plain")->mesh->Vertices()[0].normal;
    // Equal components normalise to 1/√3, about 0.577. The y component is checked because
    // mirroring leaves it alone, while x changes sign.
    EXPECT_NEAR(n.y, 1.0f / std::sqrt(3.0f), 1e-4f);
}
