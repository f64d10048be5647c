#include "platform/render/Texture.h"

#include <algorithm>
#include <atomic>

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

namespace {
std::atomic<int> gRendererLimit{0};
}  // namespace

int Texture::MaxEdgePixels() {
    const int renderer = gRendererLimit.load();
    return renderer > 0 ? std::min(kDefaultMaxEdgePixels, renderer) : kDefaultMaxEdgePixels;
}

void Texture::SetRendererLimit(int pixels) { gRendererLimit.store(pixels); }

std::shared_ptr<Texture> Texture::FromPngFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes = ReadRegularFile(file, "Texture");
    if (!bytes || bytes->size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    int w = 0, h = 0, n = 0;
    // The header first: a small file may claim an image of gigabytes.
    const auto* raw = reinterpret_cast<const stbi_uc*>(bytes->data());
    const int size = static_cast<int>(bytes->size());
    if (stbi_info_from_memory(raw, size, &w, &h, &n) && (w > MaxEdgePixels() || h > MaxEdgePixels())) {
        Log::Error("Texture: " + file.string() + " is " + std::to_string(w) + " x " + std::to_string(h) +
                   " pixels, over the limit of " + std::to_string(MaxEdgePixels()) + " on either edge; not loaded");
        return nullptr;
    }
    unsigned char* data = stbi_load_from_memory(raw, size, &w, &h, &n, 4);
    if (!data) {
        Log::Error("Texture: cannot decode " + file.string());
        return nullptr;
    }
    std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(px));
}

std::shared_ptr<Texture> Texture::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::filesystem::path file = resourcesDir / (path + ".png");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return nullptr;
    return FromPngFile(file);
}

}  // namespace platform
