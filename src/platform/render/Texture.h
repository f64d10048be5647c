#pragma once
// An RGBA8 image in memory (sprites, font atlases, text). Loaded from PNG by resource path
// ("UI/Icons/Gem" reads Resources/UI/Icons/Gem.png). Backends upload it and re-upload when
// Version() changes.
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
    static std::shared_ptr<Texture> FromPngFile(const std::filesystem::path& file);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    uint64_t version_ = 1;
};

}  // namespace platform
