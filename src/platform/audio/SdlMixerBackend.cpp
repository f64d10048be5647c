/*
 * Plays clips through SDL_mixer by pairing a voice id with the mixer channel it was started on.
 * Play takes a decoded chunk from the cache, finds an idle channel, starts it and writes a new id
 * into channelVoice_; the later calls look that id up again with ChannelOf. Once a channel has
 * been given to another sound, the old id no longer finds it. A process-wide flag refuses a second
 * instance until the first is destroyed.
 */
#include "platform/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/log/Log.h"

namespace platform {
namespace {
bool gDeviceOpen = false;
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;

int MixVolume(float volume, bool muted) {
    // The negated test also sends NaN to silence. Otherwise 0.5 gives 0.5 * 128 = 64, and anything
    // above 1 is held at 128.
    if (muted || !(volume > 0)) return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open() {
    if (gDeviceOpen) {
        Log::Warning("SdlMixerBackend: the audio device is already open");
        return nullptr;
    }
    // Remembered so that only a subsystem started here is shut down again; one the rest of the
    // program already had running is left alone.
    bool ownsSubsystem = false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("SdlMixerBackend: no audio: ") + SDL_GetError());
            return nullptr;
        }
        ownsSubsystem = true;
    }
    // WAV needs no decoder library; without Vorbis only .ogg clips stay silent.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Warning(std::string("SdlMixerBackend: no Ogg Vorbis decoding: ") + Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("SdlMixerBackend: cannot open the audio device: ") + Mix_GetError());
        // Undoes the earlier steps in reverse. gDeviceOpen is still false, so a later Open can try
        // again.
        Mix_Quit();
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    gDeviceOpen = true;
    return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend(ownsSubsystem));
}

SdlMixerBackend::SdlMixerBackend(bool ownsAudioSubsystem) : ownsAudioSubsystem_(ownsAudioSubsystem) {
    // Sized from what the mixer really allocated, so an index into channelVoice_ is also a channel
    // number.
    channelVoice_.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("SdlMixerBackend: audio on ") + (driver ? driver : "?"));
}

SdlMixerBackend::~SdlMixerBackend() {
    Mix_HaltChannel(-1);
    for (auto& [id, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gDeviceOpen = false;
}

// A hit returns before the sweep, so expired entries stay until some other clip has to be decoded.
// A failed decode is not cached and is tried, and logged, again on the next Play.
Mix_Chunk* SdlMixerBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = chunks_.find(clip->Id()); it != chunks_.end()) return it->second.chunk;
    // Drop decoded copies of clips nobody holds any more before adding one.
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.clip.expired()) {
            Mix_FreeChunk(it->second.chunk);  // halts any channel still using it
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
    const auto& data = clip->Data();
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        Log::Warning("SdlMixerBackend: cannot decode " + clip->Name() + ": " + Mix_GetError());
        return nullptr;
    }
    chunks_[clip->Id()] = CachedChunk{clip, chunk};
    return chunk;
}

// Takes the lowest channel that is not playing. When all are busy the count doubles, 32 to 64 to
// 128 to 256, and the next pass finds a new one; at 256 it gives up with -1.
int SdlMixerBackend::FreeChannel() {
    for (;;) {
        for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
            if (!Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
        const size_t before = channelVoice_.size();
        if (before >= kMaxChannels) return -1;
        channelVoice_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(before) * 2)), 0);
        if (channelVoice_.size() <= before) return -1;
    }
}

int SdlMixerBackend::ChannelOf(VoiceId voice) const {
    // 0 marks an unused channel in channelVoice_, so it must not be searched for.
    if (voice == 0) return -1;
    for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (channelVoice_[ch] == voice) return static_cast<int>(ch);
    return -1;
}

VoiceId SdlMixerBackend::Play(const AudioPlayRequest& r) {
    Mix_Chunk* chunk = ChunkFor(r.clip);
    if (!chunk) return 0;
    const int ch = FreeChannel();
    if (ch < 0) {
        if (!warnedChannels_) Log::Warning("SdlMixerBackend: all channels busy, " + r.clip->Name() + " dropped");
        warnedChannels_ = true;
        return 0;
    }
    // Started silent and paused at once while everything is paused, so not one buffer leaks out.
    Mix_Volume(ch, paused_ ? 0 : MixVolume(r.volume, r.muted));
    if (Mix_PlayChannel(ch, chunk, r.loop ? -1 : 0) < 0) {
        Log::Warning("SdlMixerBackend: cannot play " + r.clip->Name() + ": " + Mix_GetError());
        return 0;
    }
    if (paused_) {
        Mix_Pause(ch);
        Mix_Volume(ch, MixVolume(r.volume, r.muted));
    }
    // The id is handed out only after the channel has started, so a failure uses none up. Writing
    // it into the slot retires the previous id.
    const VoiceId id = next_++;
    channelVoice_[static_cast<size_t>(ch)] = id;
    return id;
}

void SdlMixerBackend::Stop(VoiceId voice) {
    const int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelVoice_[static_cast<size_t>(ch)] = 0;
}

// A finished sound leaves its id in channelVoice_, so the mixer has to be asked as well. A paused
// channel still counts as playing.
bool SdlMixerBackend::IsPlaying(VoiceId voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch);
}

void SdlMixerBackend::SetVolume(VoiceId voice, float volume, bool muted) {
    const int ch = ChannelOf(voice);
    if (ch >= 0 && Mix_Playing(ch)) Mix_Volume(ch, MixVolume(volume, muted));
}

void SdlMixerBackend::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace platform
