#pragma once
// The engine's audio part: owns the backend (the SDL_mixer device in windowed runs, the
// recording backend headless and in tests), the global pause, and the live sources, whose
// volume and mute changes it pushes to their playing sounds once per frame.
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/loop/Engine.h"

namespace platform {

class AudioSource;
class AudioListener;

class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    // The current engine's audio system (created on first use). Needs a current engine.
    static AudioSystem& Get();

    // true: sound on the device, falling back (logged) to the recording backend when it
    // cannot be opened; false: the recording backend (the default). Sounds already playing
    // stop. Acts on the current engine.
    static void UseDevice(bool on);
    bool UsingDevice() const { return usingDevice_; }
    AudioBackend& Backend() { return *backend_; }

    // Global pause: every sound stops where it is and resumes from there.
    static void SetPaused(bool paused);
    static bool Paused();

    // The recording backend's events; empty while the device plays. The reference is good
    // until the backend changes.
    static const std::vector<AudioEvent>& Recorded();
    static void ClearRecord();

    // Sources and listeners (called by them).
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void ListenerEnabled(AudioListener& listener);
    void ListenerDisabled(AudioListener& listener);

    int Order() const override { return 100; }
    void BeginFrame() override;
    void AfterLateUpdate() override;

private:
    void SelectDevice(bool on);
    void ApplyPause();

    std::unique_ptr<AudioBackend> backend_;
    bool usingDevice_ = false;
    bool paused_ = false;
    bool appPaused_ = false;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    bool warnedListeners_ = false;
};

}  // namespace platform
