#pragma once
// Saving an RGBA image (top row first) as a PNG file.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Creates the file's folder if needed; false (logged) on failure.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace platform
