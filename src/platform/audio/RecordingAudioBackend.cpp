/*
 * Keeps a table of the voices still sounding and a list of what was asked of them. Play adds a
 * voice, Stop and Advance remove it, and Stop, SetVolume and IsPlaying look it up, so calls for a
 * voice that has ended do nothing. Events are stored by Add, which stamps them with the engine's
 * clock when there is an engine.
 */
#include "platform/audio/RecordingAudioBackend.h"

#include "platform/audio/AudioClip.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"

namespace platform {
namespace {
// A long headless run plays a few thousand sounds; this only guards against a runaway loop.
constexpr size_t kMaxEvents = 200000;
}  // namespace

// Dropping an event does not touch voices_, so IsPlaying keeps following the voices after the
// record is full.
void RecordingAudioBackend::Add(AudioEvent event) {
    if (events_.size() >= kMaxEvents) {
        if (!full_) Log::Warning("RecordingAudioBackend: record full, later events are dropped");
        full_ = true;
        return;
    }
    if (Engine* e = Engine::Current()) {
        event.time = e->realTime;
        event.frame = e->frameCount;
    }
    events_.push_back(std::move(event));
}

VoiceId RecordingAudioBackend::Play(const AudioPlayRequest& r) {
    // Ids count up from 1 and are not reused when a voice ends, which leaves 0 free for events
    // without a voice.
    const VoiceId id = next_++;
    Voice v;
    v.clip = r.clip->Name();
    v.source = r.sourceName;
    v.lengthSeconds = r.clip->LengthSeconds();
    v.volume = r.volume;
    v.muted = r.muted;
    v.loop = r.loop;
    AudioEvent e;
    e.kind = AudioEvent::Kind::Play;
    e.voice = id;
    e.clip = v.clip;
    e.source = v.source;
    e.volume = v.volume;
    e.muted = v.muted;
    e.loop = v.loop;
    e.oneShot = r.oneShot;
    Add(std::move(e));
    voices_.emplace(id, std::move(v));
    return id;
}

void RecordingAudioBackend::Stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // The event copies what it needs before the erase, which invalidates `it`.
    AudioEvent e;
    e.kind = AudioEvent::Kind::Stop;
    e.voice = voice;
    e.clip = it->second.clip;
    e.source = it->second.source;
    e.loop = it->second.loop;
    voices_.erase(it);
    Add(std::move(e));
}

bool RecordingAudioBackend::IsPlaying(VoiceId voice) const { return voices_.count(voice) != 0; }

void RecordingAudioBackend::SetVolume(VoiceId voice, float volume, bool muted) {
    auto it = voices_.find(voice);
    // Setting the same volume and mute again leaves no event, so a caller may repeat it every
    // frame.
    if (it == voices_.end() || (it->second.volume == volume && it->second.muted == muted)) return;
    it->second.volume = volume;
    it->second.muted = muted;
    AudioEvent e;
    e.kind = AudioEvent::Kind::Volume;
    e.voice = voice;
    e.clip = it->second.clip;
    e.source = it->second.source;
    e.volume = volume;
    e.muted = muted;
    e.loop = it->second.loop;
    Add(std::move(e));
}

void RecordingAudioBackend::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    AudioEvent e;
    e.kind = paused ? AudioEvent::Kind::Pause : AudioEvent::Kind::Resume;
    Add(std::move(e));
}

// A 2 s clip advanced by 0.75 s at a time reaches 0.75, 1.5 and 2.25, and is removed on the third
// call.
void RecordingAudioBackend::Advance(double realSeconds) {
    if (paused_ || realSeconds <= 0) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        v.playedSeconds += realSeconds;
        // A finished clip just ends; there is no stop to record.
        if (!v.loop && v.playedSeconds >= v.lengthSeconds)
            it = voices_.erase(it);
        else
            ++it;
    }
}

}  // namespace platform
