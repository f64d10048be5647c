#pragma once
// Registers the audio components by name for templates: "AudioSource", "AudioListener".
namespace platform {
void RegisterAudioComponents();
}
