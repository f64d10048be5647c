/*
 * Reads just enough of a WAV or Ogg Vorbis file to know its length, rate and channel count, and
 * keeps the encoded bytes untouched. LoadResource finds a file, FromFile reads it, and FromMemory
 * picks a parser by the leading bytes and builds the clip. The parsers report failure through an
 * empty result and a reason, which FromMemory logs with the clip's name.
 */
#include "platform/audio/AudioClip.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Little-endian whatever the host's byte order. The top byte is widened to unsigned before the
// shift, since a value of 128 or more would not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint64_t U64(const uint8_t* p) { return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32; }

struct Header {
    AudioClip::Format format;
    float lengthSeconds;
    int frequency;
    int channels;
};

std::optional<Header> ParseWav(const std::vector<uint8_t>& b, std::string& why) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    uint16_t channels = 0;
    uint32_t rate = 0, byteRate = 0;
    // Optional so that a missing data chunk is an error while an empty one is a clip of length 0.
    std::optional<uint64_t> dataBytes;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        const uint64_t size = U32(chunk + 4);
        const uint64_t available = b.size() - (pos + 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) {
                why = "short fmt chunk";
                return std::nullopt;
            }
            // Offsets count from the chunk's id, so the fmt body starts at 8. The format tag there
            // is not checked, which leaves judging the encoding to whoever decodes the clip.
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            byteRate = U32(chunk + 16);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Writers that stream often leave the size unpatched; count what is there.
            dataBytes = std::min(size, available);
        }
        // A 5-byte chunk advances by 8 + 5 + 1 = 14. Chunks of other kinds are skipped the same
        // way, so fmt and data may come in either order.
        pos += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    if (channels == 0 || rate == 0 || byteRate == 0) {
        why = "missing or invalid fmt chunk";
        return std::nullopt;
    }
    if (!dataBytes) {
        why = "no data chunk";
        return std::nullopt;
    }
    // Length is data bytes over bytes per second: 88200 bytes at 176400 per second last 0.5 s. The
    // check above keeps byteRate from being 0 here.
    return Header{AudioClip::Format::Wav, static_cast<float>(static_cast<double>(*dataBytes) / byteRate),
                  static_cast<int>(rate), channels};
}

// Ogg pages: "OggS", version, type, granule (8), serial (4), sequence (4), crc (4),
// segment count, segment table, payload.
std::optional<Header> ParseOgg(const std::vector<uint8_t>& b, std::string& why) {
    constexpr size_t kPageHeader = 27;
    if (b.size() < kPageHeader || std::memcmp(b.data(), "OggS", 4) != 0) {
        why = "not an Ogg file";
        return std::nullopt;
    }
    const size_t segments = b[26];
    // The segment table holds one byte per segment, so with a single segment the payload starts at
    // 28.
    const size_t payload = kPageHeader + segments;
    // Vorbis identification packet: 0x01 "vorbis", version (4), channels (1), rate (4).
    if (b.size() < payload + 16 || b[payload] != 1 || std::memcmp(b.data() + payload + 1, "vorbis", 6) != 0) {
        why = "not an Ogg Vorbis stream";
        return std::nullopt;
    }
    // The serial number identifies the logical stream; the search below uses it to pass over pages
    // of other streams in the same file.
    const uint32_t serial = U32(b.data() + 14);
    const int channels = b[payload + 11];
    const uint32_t rate = U32(b.data() + payload + 12);
    if (channels == 0 || rate == 0) {
        why = "invalid Vorbis header";
        return std::nullopt;
    }
    // The last page of the stream carries the total sample count as its granule position.
    int64_t granule = -1;
    // Walks backwards from the last place a full page header fits, so the field reads stay inside
    // the buffer. The size check above guarantees the subtraction cannot wrap.
    for (size_t i = b.size() - kPageHeader + 1; i-- > 0;) {
        if (std::memcmp(b.data() + i, "OggS", 4) != 0 || U32(b.data() + i + 14) != serial) continue;
        const auto g = static_cast<int64_t>(U64(b.data() + i + 6));
        // A granule position of -1 marks a page on which no packet ends, so the search goes on to
        // an earlier page.
        if (g >= 0) {
            granule = g;
            break;
        }
    }
    if (granule < 0) {
        why = "no end position in the stream";
        return std::nullopt;
    }
    // 96000 samples at 48000 Hz give 2 s; the granule position counts samples per channel, so the
    // channel count plays no part.
    return Header{AudioClip::Format::Ogg, static_cast<float>(static_cast<double>(granule) / rate),
                  static_cast<int>(rate), channels};
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromMemory(std::vector<uint8_t> bytes, const std::string& name) {
    std::string why;
    std::optional<Header> h;
    // Anything that does not start as Ogg goes to the WAV parser, so unknown data is reported as
    // not being RIFF/WAVE.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        h = ParseOgg(bytes, why);
    else
        h = ParseWav(bytes, why);
    if (!h) {
        Log::Error("AudioClip: " + name + ": " + why);
        return nullptr;
    }
    // Ids start at 1, so the default 0 never belongs to a loaded clip. The counter is atomic,
    // which keeps ids distinct when clips are created on several threads.
    static std::atomic<uint64_t> nextId{1};
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = name;
    clip->format_ = h->format;
    clip->lengthSeconds_ = h->lengthSeconds;
    clip->frequency_ = h->frequency;
    clip->channels_ = h->channels;
    clip->data_ = std::move(bytes);
    clip->id_ = nextId++;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file) {
    std::optional<std::string> text = ReadRegularFile(file, "AudioClip");
    if (!text) {
        Log::Error("AudioClip: cannot read " + file.string());
        return nullptr;
    }
    return FromMemory(std::vector<uint8_t>(text->begin(), text->end()), file.string());
}

std::shared_ptr<AudioClip> AudioClip::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    for (const char* ext : {".wav", ".ogg"}) {
        std::filesystem::path file = resourcesDir / (path + ext);
        std::error_code ec;
        // The first file that exists decides: a broken .wav returns nullptr without trying the
        // .ogg beside it. If neither exists, the result is nullptr with nothing logged here.
        if (std::filesystem::is_regular_file(file, ec)) return FromFile(file);
    }
    return nullptr;
}

}  // namespace platform
