#pragma once
// What the audio system asks of a sound output: start a voice, stop it, change its volume,
// pause everything. A voice is one playing sound; its id stays unique for the backend's life,
// so a stale id simply reads as "not playing".
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class AudioClip;

using VoiceId = uint64_t;  // 0 = no voice

struct AudioPlayRequest {
    std::shared_ptr<const AudioClip> clip;  // never null
    std::string sourceName;                 // the playing object's name, for records and logs
    float volume = 1;                       // effective, 0..1 (0 when muted)
    bool muted = false;
    bool loop = false;
    bool oneShot = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // 0 when nothing could be started (logged).
    virtual VoiceId Play(const AudioPlayRequest& request) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // Paused voices still count as playing.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetVolume(VoiceId voice, float volume, bool muted) = 0;
    // Pauses every voice, including ones started while paused.
    virtual void SetPaused(bool paused) = 0;
    // Once per frame with the frame's real seconds; sound plays in real time.
    virtual void Advance(double /*realSeconds*/) {}
};

}  // namespace platform
