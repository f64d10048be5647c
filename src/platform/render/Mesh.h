#pragma once
// Triangle geometry in the engine's coordinates (left-handed, Y up, Z forward): vertices with
// normals and texture coordinates, and an index list whose triangles wind so that
// cross(b - a, c - a) points out of the surface. A mesh asset is either a built-in primitive
// ("Box", "Sphere", "Capsule", "Cylinder", "Plane", "Cone", "Quad"; the names win over files)
// or a Wavefront OBJ file ("Meshes/Car" reads Resources/Meshes/Car.obj, authored right-handed
// and converted on load), or a mesh of a glTF binary ("Models/Props.glb#Tree", see
// GltfModel.h). Backends upload it and re-upload when Version() changes.
// A mesh from a model file may also carry sections (index ranges, each with the file's material
// for it) and a skin (per-vertex joints and weights, the joints' names and inverse bind
// matrices); a skinned mesh is drawn deformed by its joints' matrices, see SkinMatrix.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Resource.h"
#include "platform/math/Math.h"
#include "platform/render/Culling.h"
#include "platform/render/Material.h"

namespace platform {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;        // v grows upwards in the image
    Color color{};  // multiplies the material's colour (sRGB like it); white when none is given
};

// Up to four joints (indices into the skin's joint list, as floats) and weights summing to 1.
struct VertexSkin {
    Vec4 joints{0.0f};
    Vec4 weights{1.0f, 0.0f, 0.0f, 0.0f};
};

struct MeshSkin {
    std::vector<std::string> joints;   // joint names, matched to bones by name
    std::vector<Mat4> inverseBind;     // one per joint: mesh space to the joint's space at bind
    std::vector<VertexSkin> vertices;  // one per mesh vertex
};

// The GPU draws skins with up to this many joints; larger skins draw rigid in their bind pose.
inline constexpr size_t kMaxSkinJoints = 48;

// The skinning the mesh shader does, for tests and CPU work: the weighted sum of the vertex's
// joint matrices (each bone's world matrix times its inverse bind matrix). Joints past the list
// count as the identity.
Mat4 SkinMatrix(const VertexSkin& skin, const std::vector<Mat4>& jointMatrices);

// A range of the index list drawn with one material of the model file; `name` is the file's
// name for that material, by which a renderer's material may recolour the section.
struct MeshSection {
    uint32_t firstIndex = 0, indexCount = 0;
    Material material;
    std::string name;
};

class Mesh : public Resource {
public:
    Mesh() = default;
    Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);

    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    // Replaces the geometry; indices out of range are dropped with their triangle (logged).
    void SetGeometry(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
    uint64_t Version() const { return version_; }
    // Sections cover the index list in order; empty for meshes that are not from a model file.
    const std::vector<MeshSection>& Sections() const { return sections_; }
    void SetSections(std::vector<MeshSection> sections) { sections_ = std::move(sections); }
    // nullptr when the mesh has no skin; a skin's vertex list matches Vertices().
    const MeshSkin* Skin() const { return skin_ ? skin_.get() : nullptr; }
    void SetSkin(MeshSkin skin);
    // Per joint of the skin, the box of the vertices it moves, in that joint's space at bind
    // (empty for a joint that moves none): a skinned vertex, a weighted mean of its joints'
    // placements, lies within the boxes of its joints as the bones place them.
    const std::vector<BoundingBox>& JointBounds() const { return jointBounds_; }
    // Local-space bounding box; both zero for an empty mesh.
    Vec3 BoundsMin() const { return boundsMin_; }
    Vec3 BoundsMax() const { return boundsMax_; }

    // The shared built-in primitive, or nullptr for an unknown name. Unit sized: the box,
    // sphere and cylinder span [-0.5, 0.5]; the capsule is 2 tall and 1 wide (Y axis); the
    // plane is 10 x 10 facing +Y; the quad is 1 x 1 facing -Z (towards a default camera);
    // the cone has its unit-wide base at y = 0 and its tip at y = 1.
    static std::shared_ptr<Mesh> Primitive(const std::string& name);
    static bool IsPrimitiveName(const std::string& name);

    // OBJ text: v, vn, vt and f (polygons fanned; negative indices allowed). Right-handed
    // input: z is negated and the winding reversed. nullptr (logged with `where`) when the text
    // holds no valid face.
    static std::shared_ptr<Mesh> FromObj(const std::string& text, const std::string& where);
    static std::shared_ptr<Mesh> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);

private:
    std::vector<MeshVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<MeshSection> sections_;
    std::unique_ptr<MeshSkin> skin_;
    std::vector<BoundingBox> jointBounds_;
    Vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
    uint64_t version_ = 1;
};

}  // namespace platform
