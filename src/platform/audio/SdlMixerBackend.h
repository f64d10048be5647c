#pragma once
// Sound on the audio device through SDL_mixer. Every sound is a decoded chunk on a mixer
// channel; chunks are cached per clip. One instance can own the device at a time.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace platform {

class SdlMixerBackend : public AudioBackend {
public:
    // Opens the device; nullptr (logged) when there is none, or it is already open.
    static std::unique_ptr<SdlMixerBackend> Open();
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    const char* Name() const override { return "sdl_mixer"; }
    VoiceId Play(const AudioPlayRequest& request) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume, bool muted) override;
    void SetPaused(bool paused) override;

private:
    explicit SdlMixerBackend(bool ownsAudioSubsystem);
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int FreeChannel();
    int ChannelOf(VoiceId voice) const;

    struct CachedChunk {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };
    std::unordered_map<uint64_t, CachedChunk> chunks_;  // by clip id
    std::vector<VoiceId> channelVoice_;                 // voice last started on each channel
    VoiceId next_ = 1;
    bool paused_ = false;
    bool ownsAudioSubsystem_ = false;
    bool warnedChannels_ = false;
};

}  // namespace platform
