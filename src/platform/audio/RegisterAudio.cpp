/*
 * Gives the component registry the audio types under their class names, so it must run before they
 * are looked up.
 */
#include "platform/audio/RegisterAudio.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<AudioListener>("AudioListener");
}

}  // namespace platform
