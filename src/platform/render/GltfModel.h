#pragma once
// A glTF 2.0 binary (.glb) read into engine meshes and materials. Only self-contained files
// are accepted: the geometry lives in the file's own binary chunk (or data: URIs); external
// buffers and images are refused, so a model cannot make the loader open other files.
//
// Resource paths (the "mesh" key of a renderer, or Resources::Load<Mesh>/<Material>):
//   "Models/Tree.glb"        every mesh node of the file's scene, placed by its node
//                            transforms, merged into one mesh;
//   "Models/Props.glb#Pine"  the glTF mesh named "Pine", in its own coordinates (the part's
//                            object in the template places it).
// The file is right-handed (+Y up, the model's front along +Z); the engine is left-handed,
// so x is negated and the winding reversed on load, which keeps the front along +Z.
// A mesh whose skin names joints that do not exist, or whose accessors point outside their
// buffers, is logged with the file's path and skipped; a file that does not parse yields
// nothing. Loading touches no GL state: backends upload meshes when they first draw them.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Material.h"

namespace platform {

class Mesh;

struct GltfPart {
    std::string name;                 // the glTF mesh's name ("" when unnamed)
    std::shared_ptr<Mesh> mesh;       // all triangle primitives of the mesh, in mesh coordinates
    Material material;                // the first primitive's material (white when none)
    std::vector<std::string> joints;  // names of the skin's joint nodes, empty when unskinned
};

class GltfModel {
public:
    // nullptr (logged with `where`) when the bytes are not a readable glTF binary.
    static std::shared_ptr<GltfModel> FromBytes(const std::vector<unsigned char>& bytes, const std::string& where);
    // nullptr (logged) when the file is missing or unreadable.
    static std::shared_ptr<GltfModel> FromFile(const std::filesystem::path& file);

    const std::vector<GltfPart>& Parts() const { return parts_; }
    // The part of that name, or nullptr.
    const GltfPart* Find(const std::string& name) const;
    // Every mesh node of the scene with its node transform, as one mesh; nullptr when empty.
    const std::shared_ptr<Mesh>& Merged() const { return merged_; }

    // Splits "Models/A.glb#Part" into ("Models/A.glb", "Part"); false when the path names no
    // .glb file.
    static bool SplitPath(const std::string& path, std::string& file, std::string& part);
    // The mesh or material behind a resource path as described above; nullptr (logged when the
    // file exists but the part does not) otherwise.
    static std::shared_ptr<Mesh> LoadMesh(const std::filesystem::path& resourcesDir, const std::string& path);
    static std::shared_ptr<Material> LoadMaterial(const std::filesystem::path& resourcesDir, const std::string& path);

private:
    std::vector<GltfPart> parts_;
    std::shared_ptr<Mesh> merged_;
};

}  // namespace platform
