/*
 * Turns vertex and index lists, primitive names and OBJ text into meshes, all of which pass
 * through SetGeometry. That call filters the triangles, measures the bounds and clears sections
 * and skin, so a skin has to be set after the geometry it belongs to. The built-in shapes come
 * from Builder, either as flat quads or as a profile that Lathe turns around the Y axis, and
 * Primitive keeps one shared copy of each. LoadResource chooses between these sources and the
 * model loader by the form of the path.
 */
#include "platform/render/Mesh.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/render/GltfModel.h"

namespace platform {

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices) {
    SetGeometry(std::move(vertices), std::move(indices));
}

void Mesh::SetGeometry(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices) {
    const size_t n = vertices.size();
    std::vector<uint32_t> kept;
    kept.reserve(indices.size());
    size_t dropped = 0;
    // Stopping at i + 2 leaves out one or two indices at the end that make no full triangle: 7
    // indices give two triangles.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= n || indices[i + 1] >= n || indices[i + 2] >= n) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
    if (dropped)
        Log::Error("Mesh " + ResourcePath() + ": " + std::to_string(dropped) + " triangle(s) with bad indices dropped");
    vertices_ = std::move(vertices);
    indices_ = std::move(kept);
    // Sections and skin describe the geometry they came with.
    sections_.clear();
    skin_.reset();
    jointBounds_.clear();
    boundsMin_ = boundsMax_ = Vec3(0.0f);
    if (!vertices_.empty()) {
        // Starting from the first vertex instead of zero keeps the origin out of the box of a mesh
        // that lies away from it. Vertices that no triangle uses still count.
        boundsMin_ = boundsMax_ = vertices_[0].position;
        for (const MeshVertex& v : vertices_) {
            boundsMin_ = glm::min(boundsMin_, v.position);
            boundsMax_ = glm::max(boundsMax_, v.position);
        }
    }
    // The count also rises when the new geometry is empty, so a change can be told by comparing
    // versions.
    ++version_;
}

void Mesh::SetSkin(MeshSkin skin) {
    // Needs one skin entry per vertex and one inverse bind matrix per joint, as the loops below
    // index them in step. A mismatch also removes the skin set before.
    if (skin.vertices.size() != vertices_.size() || skin.joints.empty() ||
        skin.inverseBind.size() != skin.joints.size()) {
        Log::Error("Mesh " + ResourcePath() + ": a skin that does not match the mesh is dropped");
        skin_.reset();
        jointBounds_.clear();
    } else {
        skin_ = std::make_unique<MeshSkin>(std::move(skin));
        jointBounds_.assign(skin_->joints.size(), BoundingBox{});
        for (size_t i = 0; i < vertices_.size(); ++i) {
            const VertexSkin& w = skin_->vertices[i];
            for (int k = 0; k < 4; ++k) {
                const auto j = static_cast<size_t>(w.joints[k]);
                // A joint without weight does not move the vertex, so counting it would only swell
                // that joint's box; an index past the joint list has no box to grow.
                if (w.weights[k] == 0.0f || j >= jointBounds_.size()) continue;
                // The inverse bind matrix takes the vertex from mesh space into the joint's own
                // space, so each box can follow its joint in any pose without visiting the
                // vertices again.
                const Vec3 p(skin_->inverseBind[j] * Vec4(vertices_[i].position, 1.0f));
                jointBounds_[j].Add({p, p, false});
            }
        }
    }
    ++version_;
}

Mat4 SkinMatrix(const VertexSkin& skin, const std::vector<Mat4>& jointMatrices) {
    // The sum starts from a zero matrix and weights are used as given: 0.75 and 0.25 blend two
    // joints into a full transform, while four zero weights leave the zero matrix. A joint missing
    // from the list counts as identity.
    Mat4 out(0.0f);
    for (int k = 0; k < 4; ++k) {
        const float w = skin.weights[k];
        if (w == 0.0f) continue;
        const size_t j = static_cast<size_t>(skin.joints[k]);
        out += (j < jointMatrices.size() ? jointMatrices[j] : Mat4(1.0f)) * w;
    }
    return out;
}

namespace {

// Builds triangles and makes each wind outwards, judged by its vertex normals, so the
// generators below need not get every index order right by hand. Slivers are dropped.
class Builder {
public:
    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        // The normal may have any length but zero, which cannot be normalized.
        vertices.push_back({p, glm::normalize(n), uv});
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
        const Vec3 cr = glm::cross(pb - pa, pc - pa);
        // The cross product's length is twice the triangle's area, so this drops triangles whose
        // corners coincide or lie on one line.
        if (glm::length(cr) < 1e-9f) return;
        const Vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
        // Swapping two corners turns the cross product round, so that it points to the same side
        // as the summed normals.
        if (glm::dot(cr, n) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // u and v are half extents: (5, 0, 0) and (0, 0, 5) around the origin span -5 to 5 on x and z.
    // Their order does not matter for the winding, which Triangle settles from n.
    void QuadFace(Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
        const uint32_t a = Vertex(centre - u - v, n, {0, 0});
        const uint32_t b = Vertex(centre + u - v, n, {1, 0});
        const uint32_t c = Vertex(centre + u + v, n, {1, 1});
        const uint32_t d = Vertex(centre - u + v, n, {0, 1});
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    std::shared_ptr<Mesh> Make() { return std::make_shared<Mesh>(std::move(vertices), std::move(indices)); }

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// One point of a profile revolved around the Y axis: radius, height and the normal in the
// (radial, up) plane. Two points at one place with different normals make a hard edge.
struct ProfilePoint {
    float r, y, nr, ny;
};

std::shared_ptr<Mesh> Lathe(const std::vector<ProfilePoint>& profile, int segments) {
    Builder b;
    const int rings = static_cast<int>(profile.size());
    std::vector<uint32_t> first(rings);
    for (int k = 0; k < rings; ++k) {
        first[k] = static_cast<uint32_t>(b.vertices.size());
        const ProfilePoint& p = profile[k];
        // The last vertex of a ring repeats the first one's place with u = 1 instead of 0, so the
        // texture does not run backwards across the seam. 24 segments therefore make 25 vertices
        // per ring. The profile needs at least two points, as v is divided by rings - 1.
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2 * math::PI * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(phi), s = std::sin(phi);
            b.Vertex({p.r * c, p.y, p.r * s}, {p.nr * c, p.ny, p.nr * s},
                     {static_cast<float>(j) / static_cast<float>(segments),
                      static_cast<float>(k) / static_cast<float>(rings - 1)});
        }
    }
    for (int k = 0; k + 1 < rings; ++k)
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = first[k] + j, a1 = a + 1, c = first[k + 1] + j, c1 = c + 1;
            // Where a ring has radius 0 or two rings coincide at a hard edge, some of these
            // triangles have no area and Triangle drops them, so the profiles need no special
            // cases.
            b.Triangle(a, a1, c1);
            b.Triangle(a, c1, c);
        }
    return b.Make();
}

void AddHemisphere(std::vector<ProfilePoint>& out, float centreY, float radius, bool top, int stacks) {
    // Adds stacks + 1 points in order of rising y, so a bottom half followed by a top half forms
    // one continuous profile.
    for (int i = 0; i <= stacks; ++i) {
        // Bottom: from the pole (theta = pi) up to the equator; top: from the equator up.
        const float t = static_cast<float>(i) / static_cast<float>(stacks);
        const float theta = top ? math::PI * 0.5f * (1 - t) : math::PI * (1 - 0.5f * t);
        const float s = std::sin(theta), c = std::cos(theta);
        out.push_back({radius * s, centreY + radius * c, s, c});
    }
}

std::shared_ptr<Mesh> MakePrimitive(const std::string& name) {
    constexpr int kSegments = 24;
    if (name == "Box") {
        Builder b;
        const std::array<Vec3, 6> normals = {Vec3(1, 0, 0),  Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                             Vec3(0, -1, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};
        for (const Vec3& n : normals) {
            // v must not be parallel to n, or the cross product giving u would be zero; the top
            // and bottom faces therefore take it along z.
            const Vec3 v = std::fabs(n.y) > 0.5f ? Vec3(0, 0, n.y) : Vec3(0, 1, 0);
            const Vec3 u = glm::cross(v, n);
            b.QuadFace(n * 0.5f, u * 0.5f, v * 0.5f, n);
        }
        return b.Make();
    }
    if (name == "Plane") {
        Builder b;
        b.QuadFace(Vec3(0.0f), Vec3(5, 0, 0), Vec3(0, 0, 5), Vec3(0, 1, 0));
        return b.Make();
    }
    if (name == "Quad") {
        Builder b;
        b.QuadFace(Vec3(0.0f), Vec3(0.5f, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, 0, -1));
        return b.Make();
    }
    std::vector<ProfilePoint> profile;
    if (name == "Sphere") {
        AddHemisphere(profile, 0, 0.5f, false, 8);
        profile.pop_back();  // the equator is the top half's first ring
        AddHemisphere(profile, 0, 0.5f, true, 8);
    } else if (name == "Capsule") {
        // Both equators stay in the profile, at y = -0.5 and 0.5, and the strip Lathe puts between
        // them is the straight side. The whole runs from y = -1 to 1.
        AddHemisphere(profile, -0.5f, 0.5f, false, 8);
        AddHemisphere(profile, 0.5f, 0.5f, true, 8);
    } else if (name == "Cylinder") {
        // Each rim is listed twice, once with the cap's normal and once with the side's, which
        // keeps the edge sharp.
        profile = {{0, -0.5f, 0, -1},  {0.5f, -0.5f, 0, -1}, {0.5f, -0.5f, 1, 0},
                   {0.5f, 0.5f, 1, 0}, {0.5f, 0.5f, 0, 1},   {0, 0.5f, 0, 1}};
    } else if (name == "Cone") {
        // The side runs from radius 0.5 at the base to 0 at height 1, along (-0.5, 1), and (1,
        // 0.5) is perpendicular to it: -0.5 + 0.5 = 0.
        const Vec2 slant = glm::normalize(Vec2(1.0f, 0.5f));
        profile = {{0, 0, 0, -1}, {0.5f, 0, 0, -1}, {0.5f, 0, slant.x, slant.y}, {0, 1, slant.x, slant.y}};
    } else {
        return nullptr;
    }
    return Lathe(profile, kSegments);
}

// Each name here needs a branch in MakePrimitive, since Primitive uses the result without checking
// for nullptr.
constexpr std::array<const char*, 7> kPrimitiveNames = {"Box",   "Sphere", "Capsule", "Cylinder",
                                                        "Plane", "Cone",   "Quad"};

// The file's 1-based (or, negative, from the end) index into `count` items; -1 when outside.
int ResolveObjIndex(int index, size_t count) {
    // With 8 items, 1 gives 0, 8 gives 7 and 9 gives -1; from the end, -1 gives 7, -8 gives 0 and
    // -9 gives -1.
    if (index > 0) return index - 1 < static_cast<int>(count) ? index - 1 : -1;
    if (index < 0) return static_cast<int>(count) + index >= 0 ? static_cast<int>(count) + index : -1;
    return -1;
}

// One face corner: position, texture coordinate and normal indices, -1 where not given.
struct ObjCorner {
    int v, t, n;
};

// The corners of an "f" line after its tag; empty when an index is bad or there are fewer
// than three.
std::vector<ObjCorner> ReadObjFace(std::istringstream& in, size_t positions, size_t uvs, size_t normals) {
    std::vector<ObjCorner> corners;
    std::string item;
    bool ok = true;
    while (in >> item) {
        int idx[3] = {0, 0, 0};
        size_t start = 0;
        for (int k = 0; k < 3 && start <= item.size(); ++k) {
            // Empty parts stay 0, meaning not given: "7//3" yields 7, 0, 3.
            size_t slash = item.find('/', start);
            std::string part = item.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!part.empty()) idx[k] = std::atoi(part.c_str());
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        ObjCorner c{ResolveObjIndex(idx[0], positions), idx[1] ? ResolveObjIndex(idx[1], uvs) : -1,
                    idx[2] ? ResolveObjIndex(idx[2], normals) : -1};
        // A texture or normal index that was given but lies outside its list spoils the whole
        // face, while one left out is fine. The counts are those read so far, so a face cannot
        // refer to items further down the file.
        if (c.v < 0 || (idx[1] && c.t < 0) || (idx[2] && c.n < 0)) ok = false;
        corners.push_back(c);
    }
    if (!ok || corners.size() < 3) corners.clear();
    return corners;
}

}  // namespace

bool Mesh::IsPrimitiveName(const std::string& name) {
    for (const char* n : kPrimitiveNames)
        if (name == n) return true;
    return false;
}

std::shared_ptr<Mesh> Mesh::Primitive(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Mesh>> cache;
    // Checking the name first keeps unknown names from leaving empty slots in the cache.
    if (!IsPrimitiveName(name)) return nullptr;
    // The lock is held while the shape is built, so two threads asking at once get the same mesh.
    // Changing that mesh changes it for every holder.
    std::lock_guard lock(mutex);
    auto& slot = cache[name];
    if (!slot) {
        slot = MakePrimitive(name);
        slot->SetResourcePath(name);
    }
    return slot;
}

std::shared_ptr<Mesh> Mesh::FromObj(const std::string& text, const std::string& where) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    Builder b;
    std::map<std::tuple<int, int, int>, uint32_t> shared;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0, badFaces = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        // Blank lines and other tags match no branch and are passed over.
        if (tag == "v" || tag == "vn") {
            Vec3 p(0.0f);
            in >> p.x >> p.y >> p.z;
            p.z = -p.z;  // right-handed file, left-handed engine
            (tag == "v" ? positions : normals).push_back(p);
        } else if (tag == "vt") {
            Vec2 t(0.0f);
            in >> t.x >> t.y;
            uvs.push_back(t);
        } else if (tag == "f") {
            const std::vector<ObjCorner> corners = ReadObjFace(in, positions.size(), uvs.size(), normals.size());
            if (corners.empty()) {
                ++badFaces;
                continue;
            }
            // Taken from the first three corners and used for corners without a normal of their
            // own. If those three lie on one line, straight up stands in, as a zero vector cannot
            // be normalized.
            const Vec3 faceNormal = [&] {
                // Reversed order: the z flip mirrored the geometry.
                Vec3 cr = glm::cross(positions[corners[2].v] - positions[corners[0].v],
                                     positions[corners[1].v] - positions[corners[0].v]);
                return glm::length(cr) > 1e-12f ? glm::normalize(cr) : Vec3(0, 1, 0);
            }();
            std::vector<uint32_t> ids;
            for (const ObjCorner& c : corners) {
                if (c.n >= 0) {
                    // Corners share a vertex only when all three indices agree, so a position with
                    // two normals becomes two vertices and keeps its hard edge.
                    auto key = std::make_tuple(c.v, c.t, c.n);
                    auto it = shared.find(key);
                    if (it == shared.end())
                        it = shared
                                 .emplace(key, b.Vertex(positions[c.v], normals[c.n], c.t >= 0 ? uvs[c.t] : Vec2(0.0f)))
                                 .first;
                    ids.push_back(it->second);
                } else {
                    // Not shared, because the normal belongs to this face alone; such faces look
                    // flat.
                    ids.push_back(b.Vertex(positions[c.v], faceNormal, c.t >= 0 ? uvs[c.t] : Vec2(0.0f)));
                }
            }
            // A fan around the first corner, reversed like the face normal: a quad gives (0, 2, 1)
            // and (0, 3, 2). It suits convex faces. The indices bypass Triangle, so the file's
            // order decides the winding, not its normals.
            for (size_t k = 1; k + 1 < ids.size(); ++k) b.indices.insert(b.indices.end(), {ids[0], ids[k + 1], ids[k]});
        }
    }
    if (badFaces) Log::Error("Mesh " + where + ": " + std::to_string(badFaces) + " face(s) with bad indices skipped");
    if (b.indices.empty()) {
        Log::Error("Mesh " + where + ": no faces");
        return nullptr;
    }
    return b.Make();
}

std::shared_ptr<Mesh> Mesh::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    // Primitive names come first, so "Box" yields the built-in shape even if a Box.obj exists.
    if (IsPrimitiveName(path)) return Primitive(path);
    if (std::string file, part; GltfModel::SplitPath(path, file, part)) return GltfModel::LoadMesh(resourcesDir, path);
    const std::filesystem::path file = resourcesDir / (path + ".obj");
    std::optional<std::string> text = ReadRegularFile(file, "Mesh");
    if (!text) return nullptr;
    return FromObj(*text, file.string());
}

}  // namespace platform
