#pragma once
// The look of a mesh surface: base colour (with alpha), an optional texture, an emissive colour
// added after lighting, and whether it draws in the transparent pass. A plain value that
// renderers hold by copy; also an asset ("Materials/Red" reads Resources/Materials/Red.json,
// an object of the same fields) so content can list materials to pick from.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/io/Resource.h"
#include "platform/math/Math.h"

namespace platform {

class FieldSink;
class Texture;

class Material : public Resource {
public:
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> texture;  // multiplies the colour; nullptr = plain colour
    Color emissive{0, 0, 0, 1};        // rgb added after lighting; alpha unused
    bool transparent = false;          // alpha-blended, drawn after opaque meshes, far to near

    static void Fields(FieldSink& f);
    static std::shared_ptr<Material> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);
};

}  // namespace platform
