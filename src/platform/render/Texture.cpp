#include "platform/render/Texture.h"

#include <stb/stb_image.h>

#include <limits>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"

namespace platform {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba) { SetPixels(width, height, std::move(rgba)); }

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
    ++version_;
}

std::shared_ptr<Texture> Texture::FromPngFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes = ReadRegularFile(file, "Texture");
    if (!bytes || bytes->size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                static_cast<int>(bytes->size()), &w, &h, &n, 4);
    if (!data) return nullptr;
    std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(px));
}

std::shared_ptr<Texture> Texture::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::filesystem::path file = resourcesDir / (path + ".png");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return nullptr;
    auto t = FromPngFile(file);
    if (!t) Log::Error("Texture: cannot decode " + file.string());
    return t;
}

}  // namespace platform
