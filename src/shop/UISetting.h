#pragma once
// The settings screen: switches for sound, music and vibration, and a confirm button back to
// the main menu. This build has its layout and the way back; the switches' behaviour comes
// with the settings' own work.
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
    void Confirm();
};
