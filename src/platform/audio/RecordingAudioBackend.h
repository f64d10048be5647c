#pragma once
// The silent backend of headless runs and tests. It keeps every play, stop, volume change and
// pause as an event, and times voices on the engine's real clock so that IsPlaying ends when
// a non-looping clip would have finished.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace platform {

struct AudioEvent {
    enum class Kind { Play, Stop, Volume, Pause, Resume };
    Kind kind = Kind::Play;
    VoiceId voice = 0;   // 0 for Pause and Resume
    std::string clip;    // clip name (resource path)
    std::string source;  // object name of the source
    float volume = 0;    // effective volume (Play, Volume)
    bool muted = false;
    bool loop = false;
    bool oneShot = false;
    double time = 0;     // engine real time, seconds
    uint64_t frame = 0;  // engine frame number
};

class RecordingAudioBackend : public AudioBackend {
public:
    const char* Name() const override { return "recording"; }
    VoiceId Play(const AudioPlayRequest& request) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume, bool muted) override;
    void SetPaused(bool paused) override;
    void Advance(double realSeconds) override;

    const std::vector<AudioEvent>& Events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    struct Voice {
        std::string clip, source;
        double lengthSeconds = 0;
        double playedSeconds = 0;
        float volume = 0;
        bool muted = false;
        bool loop = false;
    };
    void Add(AudioEvent event);

    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<AudioEvent> events_;
    VoiceId next_ = 1;
    bool paused_ = false;
    bool full_ = false;
};

}  // namespace platform
