#include "platform/render/GltfModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

// No file system and no image decoding: models are self-contained and textures are not used,
// and the library's default path expansion (wordexp) must never see a path from a file.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/render/Mesh.h"

namespace platform {

namespace {

// A readable view of one accessor, checked against its buffer once, so reading an element
// never leaves the buffer.
struct View {
    const unsigned char* data = nullptr;
    size_t count = 0, stride = 0;
    int componentType = 0, components = 0;
};

int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

bool MakeView(const tinygltf::Model& m, int accessorIndex, View& out, std::string& why) {
    if (accessorIndex < 0 || static_cast<size_t>(accessorIndex) >= m.accessors.size()) {
        why = "accessor " + std::to_string(accessorIndex) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[accessorIndex];
    if (a.sparse.isSparse) {
        why = "accessor " + std::to_string(accessorIndex) + " is sparse (not supported)";
        return false;
    }
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) {
        why = "accessor " + std::to_string(accessorIndex) + " has no buffer view";
        return false;
    }
    const tinygltf::BufferView& bv = m.bufferViews[a.bufferView];
    if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(a.bufferView) + " names a missing buffer";
        return false;
    }
    const std::vector<unsigned char>& buf = m.buffers[bv.buffer].data;
    const int csize = ComponentSize(a.componentType);
    const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (csize <= 0 || comps <= 0) {
        why = "accessor " + std::to_string(accessorIndex) + " has an unknown element type";
        return false;
    }
    const size_t element = static_cast<size_t>(csize) * static_cast<size_t>(comps);
    const size_t stride = bv.byteStride ? bv.byteStride : element;
    const size_t viewEnd = std::min(buf.size(), bv.byteOffset + bv.byteLength);
    const size_t start = bv.byteOffset + a.byteOffset;
    if (bv.byteOffset + bv.byteLength > buf.size() || stride < element || start > viewEnd ||
        (a.count > 0 && a.count - 1 > (viewEnd - start) / stride) ||
        (a.count > 0 && start + (a.count - 1) * stride + element > viewEnd)) {
        why = "accessor " + std::to_string(accessorIndex) + " reaches past the end of buffer " +
              std::to_string(bv.buffer);
        return false;
    }
    out.data = buf.data() + start;
    out.count = a.count;
    out.stride = stride;
    out.componentType = a.componentType;
    out.components = comps;
    return true;
}

float ReadComponent(const View& v, size_t i, int c) {
    const unsigned char* p =
        v.data + i * v.stride + static_cast<size_t>(c) * static_cast<size_t>(ComponentSize(v.componentType));
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? f : 0.0f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE: return static_cast<float>(static_cast<int8_t>(*p));
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return s;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, p, 2);
            return s;
        }
        default: return 0.0f;
    }
}

uint32_t ReadIndex(const View& v, size_t i) {
    const unsigned char* p = v.data + i * v.stride;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return s;
        }
        default: {
            uint32_t u;
            std::memcpy(&u, p, 4);
            return u;
        }
    }
}

// glTF colours are linear; the engine's material colours are sRGB like the hex colours of
// templates.
float LinearToSrgb(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return static_cast<float>(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

Material ReadMaterial(const tinygltf::Model& m, int index) {
    Material out;
    if (index < 0 || static_cast<size_t>(index) >= m.materials.size()) return out;
    const tinygltf::Material& src = m.materials[index];
    const std::vector<double>& base = src.pbrMetallicRoughness.baseColorFactor;
    if (base.size() == 4)
        out.color = Color{LinearToSrgb(base[0]), LinearToSrgb(base[1]), LinearToSrgb(base[2]),
                          static_cast<float>(std::clamp(base[3], 0.0, 1.0))};
    if (src.emissiveFactor.size() == 3)
        out.emissive = Color{LinearToSrgb(src.emissiveFactor[0]), LinearToSrgb(src.emissiveFactor[1]),
                             LinearToSrgb(src.emissiveFactor[2]), 1.0f};
    out.transparent = src.alphaMode == "BLEND";
    return out;
}

Mat4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 out(1.0f);
        for (int i = 0; i < 16; ++i) glm::value_ptr(out)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        return out;
    }
    Mat4 t(1.0f), r(1.0f), s(1.0f);
    if (n.translation.size() == 3)
        t = glm::translate(Mat4(1.0f), Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                            static_cast<float>(n.translation[2])));
    if (n.rotation.size() == 4)
        r = glm::mat4_cast(
            glm::normalize(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                     static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]))));
    if (n.scale.size() == 3)
        s = glm::scale(Mat4(1.0f), Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                                        static_cast<float>(n.scale[2])));
    return t * r * s;
}

// Triangles of one glTF mesh in the file's right-handed coordinates.
struct Geometry {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

bool ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, size_t jointCount, Geometry& g,
                   std::string& why) {
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) {
        why = "a primitive has no POSITION";
        return false;
    }
    View positions;
    if (!MakeView(m, pos->second, positions, why)) return false;
    if (positions.components != 3 || positions.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        why = "POSITION is not a float VEC3";
        return false;
    }
    View normals, uvs, joints;
    bool hasNormals = false, hasUvs = false;
    if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
        if (!MakeView(m, it->second, normals, why)) return false;
        hasNormals = normals.components == 3 && normals.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT &&
                     normals.count == positions.count;
    }
    if (auto it = p.attributes.find("TEXCOORD_0"); it != p.attributes.end()) {
        if (!MakeView(m, it->second, uvs, why)) return false;
        hasUvs =
            uvs.components == 2 && uvs.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && uvs.count == positions.count;
    }
    // Every vertex of a skinned mesh must name one of the skin's joints.
    if (auto it = p.attributes.find("JOINTS_0"); it != p.attributes.end() && jointCount > 0) {
        if (!MakeView(m, it->second, joints, why)) return false;
        for (size_t i = 0; i < joints.count; ++i)
            for (int c = 0; c < joints.components; ++c)
                if (static_cast<size_t>(ReadComponent(joints, i, c)) >= jointCount) {
                    why = "vertex " + std::to_string(i) + " names joint " +
                          std::to_string(static_cast<size_t>(ReadComponent(joints, i, c))) + " of a skin with " +
                          std::to_string(jointCount);
                    return false;
                }
    }
    std::vector<uint32_t> tri;
    if (p.indices >= 0) {
        View idx;
        if (!MakeView(m, p.indices, idx, why)) return false;
        if (idx.components != 1 || (idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                    idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                    idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
            why = "indices are not unsigned integers";
            return false;
        }
        tri.reserve(idx.count);
        for (size_t i = 0; i < idx.count; ++i) tri.push_back(ReadIndex(idx, i));
    } else {
        for (size_t i = 0; i < positions.count; ++i) tri.push_back(static_cast<uint32_t>(i));
    }
    tri.resize(tri.size() - tri.size() % 3);
    for (uint32_t i : tri)
        if (i >= positions.count) {
            why = "index " + std::to_string(i) + " is past the " + std::to_string(positions.count) + " vertices";
            return false;
        }

    auto at = [](const View& v, size_t i) {
        return Vec3(ReadComponent(v, i, 0), ReadComponent(v, i, 1), ReadComponent(v, i, 2));
    };
    const uint32_t base = static_cast<uint32_t>(g.vertices.size());
    if (hasNormals) {
        for (size_t i = 0; i < positions.count; ++i) {
            Vec3 n = at(normals, i);
            n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3(0, 1, 0);
            g.vertices.push_back(
                {at(positions, i), n,
                 hasUvs ? Vec2(ReadComponent(uvs, i, 0), 1.0f - ReadComponent(uvs, i, 1)) : Vec2(0.0f)});
        }
        for (uint32_t i : tri) g.indices.push_back(base + i);
    } else {
        // Without normals each triangle is flat: its corners get their own vertices.
        for (size_t t = 0; t + 2 < tri.size(); t += 3) {
            const Vec3 a = at(positions, tri[t]), b = at(positions, tri[t + 1]), c = at(positions, tri[t + 2]);
            Vec3 n = glm::cross(b - a, c - a);
            n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3(0, 1, 0);
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t i = tri[t + k];
                g.indices.push_back(static_cast<uint32_t>(g.vertices.size()));
                g.vertices.push_back(
                    {at(positions, i), n,
                     hasUvs ? Vec2(ReadComponent(uvs, i, 0), 1.0f - ReadComponent(uvs, i, 1)) : Vec2(0.0f)});
            }
        }
    }
    return true;
}

// Mirrors x (right-handed file to left-handed engine) after applying `m`, and restores the
// winding the mirror reversed.
std::shared_ptr<Mesh> ToEngine(const Geometry& g, const Mat4& m, const std::string& where) {
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    std::vector<MeshVertex> vertices;
    vertices.reserve(g.vertices.size());
    for (const MeshVertex& v : g.vertices) {
        Vec3 p = Vec3(m * glm::vec4(v.position, 1.0f));
        Vec3 n = normalMatrix * v.normal;
        n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3(0, 1, 0);
        vertices.push_back({Vec3(-p.x, p.y, p.z), Vec3(-n.x, n.y, n.z), v.uv});
    }
    std::vector<uint32_t> indices;
    indices.reserve(g.indices.size());
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
        indices.insert(indices.end(), {g.indices[i], g.indices[i + 2], g.indices[i + 1]});
    auto mesh = std::make_shared<Mesh>(std::move(vertices), std::move(indices));
    mesh->SetResourcePath(where);
    return mesh;
}

}  // namespace

std::shared_ptr<GltfModel> GltfModel::FromBytes(const std::vector<unsigned char>& bytes, const std::string& where) {
    tinygltf::TinyGLTF reader;
    // Embedded images are ignored (materials are plain colours); no loader means none is decoded.
    reader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                             int, void*) { return true; },
                          nullptr);
    tinygltf::Model m;
    std::string err, warn;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
        Log::Error("GltfModel: " + where + ": not a glTF binary (wrong magic)");
        return nullptr;
    }
    const bool ok =
        reader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "");
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        Log::Error("GltfModel: " + where + ": " + (err.empty() ? std::string("unreadable") : err));
        return nullptr;
    }

    // Which skin each mesh is drawn with; a skin with a joint outside the node list makes its
    // meshes unusable.
    std::vector<int> skinOfMesh(m.meshes.size(), -1);
    for (const tinygltf::Node& n : m.nodes)
        if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < m.meshes.size() && n.skin >= 0)
            skinOfMesh[static_cast<size_t>(n.mesh)] = n.skin;

    auto model = std::make_shared<GltfModel>();
    std::vector<Geometry> geometry(m.meshes.size());
    std::vector<bool> usable(m.meshes.size(), false);
    for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
        const tinygltf::Mesh& src = m.meshes[mi];
        const std::string label = "mesh \"" + src.name + "\"";
        GltfPart part;
        part.name = src.name;
        std::string why;
        bool good = true;
        if (int s = skinOfMesh[mi]; s >= 0) {
            if (static_cast<size_t>(s) >= m.skins.size()) {
                why = "skin " + std::to_string(s) + " does not exist";
                good = false;
            } else {
                const tinygltf::Skin& skin = m.skins[static_cast<size_t>(s)];
                for (int j : skin.joints) {
                    if (j < 0 || static_cast<size_t>(j) >= m.nodes.size()) {
                        why = "skin \"" + skin.name + "\" names joint node " + std::to_string(j) +
                              ", which does not exist";
                        good = false;
                        break;
                    }
                    part.joints.push_back(m.nodes[static_cast<size_t>(j)].name);
                }
                if (good && skin.joints.empty()) {
                    why = "skin \"" + skin.name + "\" has no joints";
                    good = false;
                }
                if (good && skin.inverseBindMatrices >= 0) {
                    View ibm;
                    if (!MakeView(m, skin.inverseBindMatrices, ibm, why))
                        good = false;
                    else if (ibm.count < skin.joints.size()) {
                        why = "skin \"" + skin.name + "\" has fewer inverse bind matrices than joints";
                        good = false;
                    }
                }
            }
        }
        for (const tinygltf::Primitive& p : src.primitives) {
            if (!good) break;
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
                Log::Warning("GltfModel: " + where + ": " + label +
                             ": a primitive that is not a triangle list is skipped");
                continue;
            }
            if (!ReadPrimitive(m, p, part.joints.size(), geometry[mi], why)) good = false;
        }
        if (!good) {
            Log::Error("GltfModel: " + where + ": " + label + " skipped: " + why);
            continue;
        }
        if (geometry[mi].indices.empty()) {
            Log::Warning("GltfModel: " + where + ": " + label + " has no triangles");
            continue;
        }
        usable[mi] = true;
        part.mesh = ToEngine(geometry[mi], Mat4(1.0f), where + "#" + src.name);
        part.material = ReadMaterial(m, src.primitives.empty() ? -1 : src.primitives[0].material);
        model->parts_.push_back(std::move(part));
    }

    // The whole scene as one mesh; a node reached twice (a cycle in a broken file) is not
    // followed again, and a chain of nodes deeper than any model needs is cut, so a hostile
    // file cannot exhaust the stack.
    constexpr int kMaxNodeDepth = 64;
    Geometry merged;
    std::set<int> visited;
    bool tooDeep = false;
    std::function<void(int, const Mat4&, int)> visit = [&](int ni, const Mat4& parent, int depth) {
        if (depth > kMaxNodeDepth) {
            tooDeep = true;
            return;
        }
        if (ni < 0 || static_cast<size_t>(ni) >= m.nodes.size() || !visited.insert(ni).second) return;
        const tinygltf::Node& n = m.nodes[static_cast<size_t>(ni)];
        const Mat4 world = parent * NodeMatrix(n);
        if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < m.meshes.size() && usable[static_cast<size_t>(n.mesh)]) {
            const Geometry& g = geometry[static_cast<size_t>(n.mesh)];
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(world)));
            const uint32_t base = static_cast<uint32_t>(merged.vertices.size());
            for (const MeshVertex& v : g.vertices) {
                Vec3 nn = nm * v.normal;
                nn = glm::length(nn) > 1e-12f ? glm::normalize(nn) : Vec3(0, 1, 0);
                merged.vertices.push_back({Vec3(world * glm::vec4(v.position, 1.0f)), nn, v.uv});
            }
            // A mirroring node transform turns its triangles inside out; put them back.
            const bool flip = glm::determinant(glm::mat3(world)) < 0;
            for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
                merged.indices.push_back(base + g.indices[i]);
                merged.indices.push_back(base + g.indices[i + (flip ? 2 : 1)]);
                merged.indices.push_back(base + g.indices[i + (flip ? 1 : 2)]);
            }
        }
        for (int c : n.children) visit(c, world, depth + 1);
    };
    std::vector<int> roots;
    const int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (static_cast<size_t>(sceneIndex) < m.scenes.size()) roots = m.scenes[static_cast<size_t>(sceneIndex)].nodes;
    for (int r : roots) visit(r, Mat4(1.0f), 0);
    if (tooDeep)
        Log::Warning("GltfModel: " + where + ": nodes nested deeper than " + std::to_string(kMaxNodeDepth) +
                     " levels are left out of the whole model");
    if (!merged.indices.empty()) model->merged_ = ToEngine(merged, Mat4(1.0f), where);
    return model;
}

std::shared_ptr<GltfModel> GltfModel::FromFile(const std::filesystem::path& file) {
    std::optional<std::string> text = ReadRegularFile(file, "GltfModel");
    if (!text) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) Log::Error("GltfModel: " + file.string() + ": no such file");
        return nullptr;
    }
    return FromBytes(std::vector<unsigned char>(text->begin(), text->end()), file.string());
}

const GltfPart* GltfModel::Find(const std::string& name) const {
    for (const GltfPart& p : parts_)
        if (p.name == name) return &p;
    return nullptr;
}

bool GltfModel::SplitPath(const std::string& path, std::string& file, std::string& part) {
    const size_t hash = path.find('#');
    file = path.substr(0, hash);
    part = hash == std::string::npos ? std::string() : path.substr(hash + 1);
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
}

std::shared_ptr<Mesh> GltfModel::LoadMesh(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::string file, part;
    if (!SplitPath(path, file, part)) return nullptr;
    auto model = FromFile(resourcesDir / file);
    if (!model) return nullptr;
    if (part.empty()) {
        if (!model->Merged()) Log::Error("GltfModel: " + (resourcesDir / file).string() + ": no drawable mesh");
        return model->Merged();
    }
    const GltfPart* p = model->Find(part);
    if (!p) {
        Log::Error("GltfModel: " + (resourcesDir / file).string() + ": no mesh named \"" + part + "\"");
        return nullptr;
    }
    return p->mesh;
}

std::shared_ptr<Material> GltfModel::LoadMaterial(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::string file, part;
    if (!SplitPath(path, file, part)) return nullptr;
    auto model = FromFile(resourcesDir / file);
    if (!model || model->Parts().empty()) return nullptr;
    const GltfPart* p = part.empty() ? &model->Parts().front() : model->Find(part);
    if (!p) {
        Log::Error("GltfModel: " + (resourcesDir / file).string() + ": no mesh named \"" + part + "\"");
        return nullptr;
    }
    return std::make_shared<Material>(p->material);
}

}  // namespace platform
