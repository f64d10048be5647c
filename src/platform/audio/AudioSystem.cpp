/*
 * Keeps exactly one backend in use and drives it once per frame for all registered sources. Each
 * frame begins by picking up the engine's pause state and advancing the backend, and after the
 * late update the sources push their volumes. Sources and listeners are held as plain pointers, so
 * they must remove themselves before they die.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/log/Log.h"

namespace platform {

AudioSystem::AudioSystem() : backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

// Dereferences the current engine unchecked, which is why the static entry points test for one
// first.
AudioSystem& AudioSystem::Get() { return Engine::Current()->GetSystem<AudioSystem>(); }

void AudioSystem::UseDevice(bool on) {
    if (!Engine::Current()) {
        Log::Error("AudioSystem::UseDevice: no engine");
        return;
    }
    Get().SelectDevice(on);
}

// The order matters: sources release their voices while the old backend exists, and it is
// destroyed before the device is opened. If opening fails, usingDevice_ stays false, so a later
// request tries again. The new backend does not know the pause state, so it is applied last.
void AudioSystem::SelectDevice(bool on) {
    if (on == usingDevice_) return;
    // Voice ids belong to the old backend; sources must not keep them.
    for (AudioSource* s : sources_) s->StopAndForget(*backend_);
    backend_.reset();
    usingDevice_ = false;
    if (on) {
        if (auto device = SdlMixerBackend::Open()) {
            backend_ = std::move(device);
            usingDevice_ = true;
        } else {
            Log::Warning("AudioSystem: no audio device, sounds are recorded only");
        }
    }
    if (!backend_) backend_ = std::make_unique<RecordingAudioBackend>();
    ApplyPause();
}

void AudioSystem::SetPaused(bool paused) {
    if (!Engine::Current()) return;
    AudioSystem& a = Get();
    a.paused_ = paused;
    a.ApplyPause();
}

bool AudioSystem::Paused() { return Engine::Current() && Get().paused_; }

// Two separate flags, so regaining the window does not lift a pause set through SetPaused.
void AudioSystem::ApplyPause() { backend_->SetPaused(paused_ || appPaused_); }

const std::vector<AudioEvent>& AudioSystem::Recorded() {
    // Static because the function returns a reference that must outlive the call.
    static const std::vector<AudioEvent> kNone;
    if (!Engine::Current()) return kNone;
    auto* rec = dynamic_cast<RecordingAudioBackend*>(&Get().Backend());
    return rec ? rec->Events() : kNone;
}

void AudioSystem::ClearRecord() {
    if (!Engine::Current()) return;
    if (auto* rec = dynamic_cast<RecordingAudioBackend*>(&Get().Backend())) rec->Clear();
}

void AudioSystem::Register(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) { std::erase(sources_, &source); }

void AudioSystem::ListenerEnabled(AudioListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
    if (listeners_.size() > 1 && !warnedListeners_) {
        Log::Warning("AudioSystem: more than one audio listener is enabled; there should be one");
        warnedListeners_ = true;
    }
}

void AudioSystem::ListenerDisabled(AudioListener& listener) { std::erase(listeners_, &listener); }

// The pause is applied before time advances, so a frame that begins paused does not age voices in
// the recording backend.
void AudioSystem::BeginFrame() {
    Engine* e = Engine::Current();
    // The app pauses the engine when it loses the window; sound stops with it.
    if (e && e->ApplicationPaused() != appPaused_) {
        appPaused_ = e->ApplicationPaused();
        ApplyPause();
    }
    backend_->Advance(e ? e->unscaledDeltaTime : 0.0);
}

void AudioSystem::AfterLateUpdate() {
    for (AudioSource* s : sources_) s->SyncVoices(*backend_);
}

}  // namespace platform
