#pragma once
// A sound emitter on an object: its own voice for Play (looping or not) plus any number of
// overlapping one-shots. Sound stops when the source is disabled, its object hidden or
// destroyed. The backend and the global pause live in AudioSystem.
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/scene/Component.h"

namespace platform {

class AudioClip;
class AudioSystem;
class FieldSink;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    // Stored fields. volume and mute also act on sounds already playing (applied by the end of
    // the frame); loop is read when Play starts.
    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0..1
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;  // plays `clip` whenever the source is enabled, if it has one
    static void Fields(FieldSink& f);

    // Plays `clip` on this source's own voice from the start, replacing what it played.
    // Without a clip nothing plays; the first time, a warning names the object.
    void Play();
    // Plays `clip` once over whatever is playing; volume = volume x volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Stops the own voice and all one-shots.
    void Stop();
    // true while the own voice or a one-shot of this source sounds (also while paused).
    bool IsPlaying() const;
    // 0 when muted.
    float EffectiveVolume() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // AudioSystem: pushes volume and mute changes to live voices, forgets finished ones.
    void SyncVoices(AudioBackend& backend);
    // AudioSystem, when the backend changes.
    void StopAndForget(AudioBackend& backend);

private:
    struct Voice {
        VoiceId id;
        float scale;  // 1 for the own voice
    };
    AudioBackend* CurrentBackend() const;
    bool CanPlay(const char* what, const std::shared_ptr<AudioClip>& c);
    // Named apart from the lifecycle Start, which it would hide.
    VoiceId StartVoice(const std::shared_ptr<AudioClip>& c, float scale, bool looping, bool oneShot);

    AudioSystem* system_ = nullptr;
    VoiceId own_ = 0;
    std::vector<Voice> oneShots_;
    float pushedVolume_ = -1;
    bool pushedMute_ = false;
    bool startedSinceSync_ = false;
    bool warnedMissingClip_ = false;
};

}  // namespace platform
