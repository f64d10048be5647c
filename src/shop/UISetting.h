#pragma once
// The settings screen: switches for sound, music and vibration, kept in the save record and
// applied at once to the sound manager and the vibration gate, and a confirm button back to
// the main menu. Showing the screen (entering SETTING) loads the switches' pictures.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
}  // namespace platform

class UISetting : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;  // "Exit"
    platform::Ref<platform::Button> sound, vibrate, music, confirm;
    platform::Ref<platform::Animator> soundAnim, vibrateAnim, musicAnim;  // "Settings_On" / "Settings_Off"

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void OnEnable() override;
    // Shows each switch as the record has it and applies sound and music to the sound manager.
    void Load();
    void Sound();
    void Music();
    void Vibrate();
    void Confirm();
};
