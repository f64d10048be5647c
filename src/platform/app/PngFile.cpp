/*
 * Checks the pixel buffer against the image size, then writes it through stb_image_write.
 */
#include "platform/app/PngFile.h"

#include <stb/stb_image_write.h>

#include "platform/log/Log.h"

namespace platform {

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
    // The cast comes first so that the product is computed in size_t, not int.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        Log::Error("png: no image to write to " + file.string());
        return false;
    }
    // A folder error is not reported here; the write below then fails and logs.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("png: cannot write " + file.string());
        return false;
    }
    return true;
}

}  // namespace platform
