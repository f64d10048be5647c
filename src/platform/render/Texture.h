#pragma once
// An RGBA8 image in memory (sprites, font atlases, text, model textures). Loaded from PNG by
// resource path ("UI/Icons/Gem" reads Resources/UI/Icons/Gem.png), or decoded from the PNG or
// JPEG bytes a model carries; an image wider or taller than MaxEdgePixels() is refused from its
// header, before any pixel is decoded, and logged. Backends upload it and re-upload when
// Version() changes; how it is sampled travels with it, so a model's sampler reaches the backend.
// A GPU backend drops the pixels once it has uploaded them (Width() and Height() stay): the
// driver holds its own copy, and nothing else reads them after the first frame that draws them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Resource.h"

namespace platform {

enum class TextureWrap { Repeat, Clamp, Mirror };

// Defaults are those of the game's own textures: bilinear, repeating, no mipmaps.
struct TextureSampling {
    TextureWrap wrapS = TextureWrap::Repeat, wrapT = TextureWrap::Repeat;
    bool linearMag = true;  // false: nearest
    bool linearMin = true;
    bool mipmaps = false;  // minified through a mipmap chain (trilinear when linearMin)
    bool operator==(const TextureSampling&) const = default;
};

class Texture : public Resource {
public:
    TextureSampling sampling;

    Texture() = default;
    Texture(int width, int height, std::vector<uint8_t> rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return rgba_; }
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    uint64_t Version() const { return version_; }
    // Frees the pixels, keeping the size and the version; for a backend that has uploaded them.
    void DropPixels() { std::vector<uint8_t>().swap(rgba_); }

    static std::shared_ptr<Texture> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);
    // Nothing, logged, when the file does not decode or is over the size limit.
    static std::shared_ptr<Texture> FromPngFile(const std::filesystem::path& file);
    // PNG or JPEG bytes; nullptr (logged with `where` and the decoder's reason) otherwise, and
    // for a picture wider or taller than MaxEdgePixels().
    static std::shared_ptr<Texture> FromEncoded(const unsigned char* data, size_t size, const std::string& where);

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
