#pragma once
// The look of a mesh surface: base colour (with alpha), an optional texture, an emissive colour
// (and texture) added after lighting, how alpha cuts or blends, and a simple metal/roughness
// highlight. A plain value that renderers hold by copy; also an asset ("Materials/Red" reads
// Resources/Materials/Red.json, an object of the same fields) so content can list materials to
// pick from. With "fromModel" a renderer draws a model's mesh with the model's own materials,
// one per primitive, each tinted by this colour; without it this material draws the whole mesh.
// "sections" ([{"name", "color"}]) recolour a model's primitives by the name of their material
// in the file: such a section draws in its listed colour (still tinted) instead of the file's,
// so one skinned body can be dressed in other colours part by part.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Resource.h"
#include "platform/math/Math.h"

namespace platform {

class FieldSink;
class Texture;

struct SectionColor {
    std::string name;
    Color color{1, 1, 1, 1};
    static void Fields(FieldSink& f);
};

class Material : public Resource {
public:
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> texture;          // multiplies the colour; nullptr = plain colour
    Color emissive{0, 0, 0, 1};                // rgb added after lighting; alpha unused
    bool transparent = false;                  // alpha-blended, drawn after opaque meshes, far to near
    float alphaCutoff = -1;                    // >= 0: fragments with less alpha are cut (glTF "MASK")
    bool doubleSided = false;                  // both faces drawn (back faces lit as their far side)
    std::shared_ptr<Texture> emissiveTexture;  // multiplies the emissive colour
    float metallic = 0, roughness = 1;         // roughness 1 adds no highlight: the game's matte look
    bool fromModel = false;
    std::vector<SectionColor> sections;

    // The colour listed for the section named `name`, or nullptr.
    const Color* SectionColorOf(const std::string& name) const;
    // Lists `color` for the section named `name`, replacing any colour listed for it.
    void SetSectionColor(const std::string& name, Color color);

    static void Fields(FieldSink& f);
    static std::shared_ptr<Material> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);
};

}  // namespace platform
