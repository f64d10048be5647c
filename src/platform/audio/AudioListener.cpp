/*
 * Forwards the pause switch and the enable and disable callbacks to AudioSystem, which holds the
 * pause state and the enabled listeners.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"

namespace platform {

void AudioListener::SetPause(bool paused) { AudioSystem::SetPaused(paused); }
bool AudioListener::Pause() { return AudioSystem::Paused(); }

void AudioListener::OnEnable() { AudioSystem::Get().ListenerEnabled(*this); }
void AudioListener::OnDisable() { AudioSystem::Get().ListenerDisabled(*this); }

}  // namespace platform
