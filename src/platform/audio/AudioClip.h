#pragma once
// A sound asset: the encoded bytes of a WAV or Ogg Vorbis file plus what its header says
// (length, rate, channels). Decoding is the backend's business; a clip only knows enough to
// be played and timed. Loaded by resource path ("Audio/Shot" reads Resources/Audio/Shot.wav,
// else Resources/Audio/Shot.ogg).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Resource.h"

namespace platform {

class AudioClip : public Resource {
public:
    enum class Format { Wav, Ogg };

    // The resource path when loaded through Resources, otherwise the name given at creation.
    const std::string& Name() const { return ResourcePath().empty() ? name_ : ResourcePath(); }
    Format GetFormat() const { return format_; }
    float LengthSeconds() const { return lengthSeconds_; }
    int Frequency() const { return frequency_; }
    int Channels() const { return channels_; }
    const std::vector<uint8_t>& Data() const { return data_; }
    // Unique for the life of the process; backends key their decoded copies by it.
    uint64_t Id() const { return id_; }

    static std::shared_ptr<AudioClip> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);
    // nullptr, with an error logged, when the file is unreadable or not a WAV/Vorbis file.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file);
    static std::shared_ptr<AudioClip> FromMemory(std::vector<uint8_t> bytes, const std::string& name);

private:
    std::string name_;
    Format format_ = Format::Wav;
    float lengthSeconds_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    std::vector<uint8_t> data_;
    uint64_t id_ = 0;
};

}  // namespace platform
