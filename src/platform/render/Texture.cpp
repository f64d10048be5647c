/*
 * Turns PNG or JPEG bytes into RGBA8 textures, checking the cheapest things first: signature, byte
 * count, the size in the header, then the full decode. LoadResource leads to FromPngFile and that
 * to FromEncoded, so files and embedded images pass the same checks. The renderer's limit is
 * shared by the whole process.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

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
    // Grows even when the pixels are the same as before, so each call leads to a new upload.
    ++version_;
}

namespace {
std::atomic<int> gRendererLimit{0};
}  // namespace

int Texture::MaxEdgePixels() {
    const int renderer = gRendererLimit.load();
    // A renderer limit of 2048 gives 2048, while 8192 still gives 4096.
    return renderer > 0 ? std::min(kDefaultMaxEdgePixels, renderer) : kDefaultMaxEdgePixels;
}

void Texture::SetRendererLimit(int pixels) { gRendererLimit.store(pixels); }

std::shared_ptr<Texture> Texture::FromPngFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes = ReadRegularFile(file, "Texture");
    if (!bytes) return nullptr;
    return FromEncoded(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), file.string());
}

std::shared_ptr<Texture> Texture::FromEncoded(const unsigned char* data, size_t size, const std::string& where) {
    // The length is tested before the bytes, so short or empty input is not read past its end.
    const bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    if (!png && !jpeg) {
        Log::Error("Texture: " + where + ": neither a PNG nor a JPEG image");
        return nullptr;
    }
    // The decoder takes the length as an int, so a larger one must be turned away before the casts
    // below.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        Log::Error("Texture: " + where + ": too large");
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The header first: a few bytes may claim a picture too large to decode into memory.
    const int limit = MaxEdgePixels();
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n) && (w > limit || h > limit)) {
        Log::Error("Texture: " + where + " is " + std::to_string(w) + " x " + std::to_string(h) +
                   " pixels, over the limit of " + std::to_string(limit) + " on either edge; not loaded");
        return nullptr;
    }
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        Log::Error("Texture: " + where + ": cannot decode (" + (why ? why : "unknown") + ")");
        return nullptr;
    }
    // Four channels were requested whatever the image holds, so 2 x 3 pixels make 24 bytes. The
    // copy must come before the decoder's buffer is freed.
    std::vector<uint8_t> px(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return std::make_shared<Texture>(w, h, std::move(px));
}

std::shared_ptr<Texture> Texture::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::filesystem::path file = resourcesDir / (path + ".png");
    std::error_code ec;
    // A missing file gives nullptr without a log entry, unlike one that fails to decode.
    if (!std::filesystem::exists(file, ec)) return nullptr;
    return FromPngFile(file);
}

}  // namespace platform
