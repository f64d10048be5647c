#pragma once
// A glTF 2.0 model (.glb binary or .gltf text) read into engine meshes and materials.
//
// Resource paths (the "mesh" key of a renderer, or Resources::Load<Mesh>/<Material>):
//   "Models/Tree.glb"         every mesh node of the file's scene, placed by its node
//                             transforms, merged into one mesh;
//   "Models/Props.gltf#Pine"  the glTF mesh named "Pine", in its own coordinates (the part's
//                             object in the template places it).
// Buffers and images come from the file itself (the binary chunk, data: URIs) or from files
// the model names relative to its own folder. Those paths are resolved here, never by a shell
// or the library: no expansion of any kind, no absolute paths or URLs, nothing outside the
// resources folder (symbolic links included), only regular files, and each file and the sum
// of them capped in size. A refused file is logged with the model's path and the reason.
//
// Each primitive becomes a section of its mesh with its own material (base colour factor and
// texture with its sampler, vertex colours, alpha mode, double-sided, emissive factor and
// texture, metallic and roughness factors). Sparse accessors and quantized attributes
// (KHR_mesh_quantization) are read; Draco-compressed meshes are refused by name; what is not
// drawn (other extensions, normal and occlusion maps) is noted in one log line per model.
// A skinned mesh keeps its skin (up to four joints per vertex, joint names, inverse bind
// matrices) so a SkinnedMeshRenderer deforms it with its bones. A section keeps the name the
// file gives its material, by which a template may recolour it (see Material).
//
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

// Where the files a model names may be read from.
struct GltfFiles {
    std::filesystem::path root;  // nothing outside this folder is opened
    std::string folder;          // the model's own folder, relative to root ("" for root)
};

class GltfModel {
public:
    // Largest model file, and largest sum of the buffers and images it names.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr size_t kMaxExternalBytes = 256u << 20;

    // A .glb (by its magic) or .gltf (JSON text) in memory; nullptr (logged with `where`) when
    // unreadable. Without `files`, a model that names other files is refused.
    static std::shared_ptr<GltfModel> FromBytes(const std::vector<unsigned char>& bytes, const std::string& where,
                                                const GltfFiles* files = nullptr);
    // `path` relative to `root` ("Models/Duck.gltf"); files it names are read beside it.
    static std::shared_ptr<GltfModel> FromFile(const std::filesystem::path& root, const std::string& path);
    // A file anywhere, the files it names read from its own folder and below.
    static std::shared_ptr<GltfModel> FromFile(const std::filesystem::path& file);

    const std::vector<GltfPart>& Parts() const { return parts_; }
    // The part of that name, or nullptr.
    const GltfPart* Find(const std::string& name) const;
    // Every mesh node of the scene with its node transform, as one mesh; nullptr when empty.
    const std::shared_ptr<Mesh>& Merged() const { return merged_; }

    // Splits "Models/A.glb#Part" into ("Models/A.glb", "Part"); false when the path names no
    // .glb or .gltf file.
    static bool SplitPath(const std::string& path, std::string& file, std::string& part);
    // The mesh or material behind a resource path as described above; nullptr (logged when the
    // file exists but the part does not) otherwise.
    static std::shared_ptr<Mesh> LoadMesh(const std::filesystem::path& resourcesDir, const std::string& path);
    static std::shared_ptr<Material> LoadMaterial(const std::filesystem::path& resourcesDir, const std::string& path);

    // A uri of a model in `folder` (relative to the root) as a path relative to the root;
    // false with the reason when it may not be opened (absolute, a URL or drive, backslashes,
    // control characters, or above the root).
    static bool ResolveUri(const std::string& uri, const std::string& folder, std::string& out, std::string& why);

private:
    std::vector<GltfPart> parts_;
    std::shared_ptr<Mesh> merged_;
};

}  // namespace platform
