/*
 * Plays clips for one scene object by starting voices on the audio system's backend and
 * remembering their ids. Awake connects the source to the system, and until then every play
 * request is refused. Volume and mute are plain fields, so changes to them reach live voices only
 * when the system calls SyncVoices, which also drops ids of finished sounds.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"

namespace platform {
namespace {
float Clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN reads as 0
}  // namespace

void AudioSource::Fields(FieldSink& f) {
    f("clip", &AudioSource::clip);
    f("volume", &AudioSource::volume);
    f("mute", &AudioSource::mute);
    f("loop", &AudioSource::loop);
    f("playOnAwake", &AudioSource::playOnAwake);
}

// OnDestroy clears the pointer, so this acts only when a registered source is deleted without that
// callback.
AudioSource::~AudioSource() {
    // Systems outlive the scene, so the pointer is still good here.
    if (system_) system_->Unregister(*this);
}

void AudioSource::Awake() {
    system_ = &AudioSystem::Get();
    system_->Register(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Stop needs system_ to reach the backend, so the pointer is cleared last.
void AudioSource::OnDestroy() {
    Stop();
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

AudioBackend* AudioSource::CurrentBackend() const { return system_ ? &system_->Backend() : nullptr; }

float AudioSource::EffectiveVolume() const { return mute ? 0.0f : Clamp01(volume); }

// A disabled source warns on each attempt, a missing clip once per source, with the flag shared by
// Play and PlayOneShot.
bool AudioSource::CanPlay(const char* what, const std::shared_ptr<AudioClip>& c) {
    if (!system_ || !IsActiveAndEnabled()) {
        Log::Warning(std::string("AudioSource ") + what + " on " + GetSceneObject().Path() +
                     ": the source is disabled or its object inactive");
        return false;
    }
    if (!c) {
        if (!warnedMissingClip_)
            Log::Warning(std::string("AudioSource ") + what + " on " + GetSceneObject().Path() + ": no clip");
        warnedMissingClip_ = true;
        return false;
    }
    return true;
}

// Callers must have passed CanPlay, since system_ is used unchecked. The flag makes the next
// SyncVoices push even if the volume has not changed.
VoiceId AudioSource::StartVoice(const std::shared_ptr<AudioClip>& c, float scale, bool looping, bool oneShot) {
    AudioPlayRequest r;
    r.clip = c;
    r.sourceName = GetSceneObject().Name();
    r.volume = Clamp01(EffectiveVolume() * scale);
    r.muted = mute;
    r.loop = looping;
    r.oneShot = oneShot;
    startedSinceSync_ = true;
    return system_->Backend().Play(r);
}

// The old voice is stopped before the checks, so a refused Play still silences it.
void AudioSource::Play() {
    AudioBackend* b = CurrentBackend();
    if (b && own_) b->Stop(own_);
    own_ = 0;
    if (!CanPlay("Play", clip)) return;
    own_ = StartVoice(clip, 1, loop, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!CanPlay("PlayOneShot", oneShot)) return;
    // Only the lower end is limited here; StartVoice clamps the product, so volume 0.5 with scale
    // 3 plays at 1. The scale is kept with the voice so later volume changes can apply it again.
    const float scale = volumeScale > 0 ? volumeScale : 0.0f;
    if (VoiceId id = StartVoice(oneShot, scale, false, true)) oneShots_.push_back({id, scale});
}

void AudioSource::Stop() {
    if (AudioBackend* b = CurrentBackend()) {
        if (own_) b->Stop(own_);
        for (const Voice& v : oneShots_) b->Stop(v.id);
    }
    own_ = 0;
    oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
    AudioBackend* b = CurrentBackend();
    if (!b) return false;
    if (own_ && b->IsPlaying(own_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [b](const Voice& v) { return b->IsPlaying(v.id); });
}

// Finished voices are dropped first so that only live ones get a volume. pushedVolume_ starts at
// -1, which EffectiveVolume cannot return, so the first call gets past the early return.
void AudioSource::SyncVoices(AudioBackend& backend) {
    if (own_ && !backend.IsPlaying(own_)) own_ = 0;
    std::erase_if(oneShots_, [&backend](const Voice& v) { return !backend.IsPlaying(v.id); });
    const float v = EffectiveVolume();
    // New voices start at the current volume; older ones may still carry a previous one.
    if (v == pushedVolume_ && mute == pushedMute_ && !startedSinceSync_) return;
    startedSinceSync_ = false;
    pushedVolume_ = v;
    pushedMute_ = mute;
    if (own_) backend.SetVolume(own_, v, mute);
    for (const Voice& o : oneShots_) backend.SetVolume(o.id, Clamp01(v * o.scale), mute);
}

void AudioSource::StopAndForget(AudioBackend& backend) {
    if (own_) backend.Stop(own_);
    for (const Voice& v : oneShots_) backend.Stop(v.id);
    own_ = 0;
    oneShots_.clear();
}

}  // namespace platform
