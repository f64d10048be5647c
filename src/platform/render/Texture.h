#pragma once
// An RGBA8 image in memory (sprites, font atlases, text). Loaded from PNG by resource path
// ("UI/Icons/Gem" reads Resources/UI/Icons/Gem.png); a PNG wider or taller than MaxEdgePixels()
// is refused from its header, before any pixel is decoded, and logged. Backends upload it and
// re-upload when Version() changes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Resource.h"

namespace platform {

class Texture : public Resource {
public:
    Texture() = default;
    Texture(int width, int height, std::vector<uint8_t> rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return rgba_; }
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    uint64_t Version() const { return version_; }

    static std::shared_ptr<Texture> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);
    // Nothing, logged, when the file does not decode or is over the size limit.
    static std::shared_ptr<Texture> FromPngFile(const std::filesystem::path& file);

    // Pixels along either edge a loaded image may have: kDefaultMaxEdgePixels, or less when
    // the renderer's own limit is lower.
    static constexpr int kDefaultMaxEdgePixels = 4096;
    static int MaxEdgePixels();
    // The renderer's largest texture edge (the GL backend reports GL_MAX_TEXTURE_SIZE); <= 0
    // means none.
    static void SetRendererLimit(int pixels);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    uint64_t version_ = 1;
};

}  // namespace platform
