/*
 * Builds complete WAV files in memory and writes them to disk, so the audio tests can generate
 * clips of known length. SineWav lays out the header and samples through the little-endian Put
 * helpers, and WriteFile stores the bytes, creating parent folders as needed.
 */
#pragma once
// Writes small PCM WAV files for the audio tests.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audio_test {

// Low byte first, as WAV requires: 0x1234 becomes 34 12. Bits above 16 are dropped.
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// 16-bit PCM sine.
inline std::vector<uint8_t> SineWav(double seconds, int rate = 22050, int channels = 1, double freq = 440) {
    // Fractions of a frame are cut off. At the defaults, 0.1 s gives 2205 frames and 4410 data
    // bytes.
    const auto frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = frames * channels * 2;
    std::vector<uint8_t> b;
    for (char c : std::string("RIFF")) b.push_back(static_cast<uint8_t>(c));
    Put32(b, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * 2));
    Put16(b, static_cast<uint32_t>(channels * 2));
    Put16(b, 16);
    for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
    Put32(b, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(8000 * std::sin(2 * M_PI * freq * i / rate));
        // Each channel gets the same sample, interleaved frame by frame.
        for (int c = 0; c < channels; ++c) Put16(b, static_cast<uint16_t>(s));
    }
    return b;
}

inline void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace audio_test
