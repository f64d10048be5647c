#pragma once
// The leave-confirm dialog over the main menu: yes ends the application, no goes back.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
}  // namespace platform

class UILeaveConfirm : public platform::Component {
public:
    platform::Ref<platform::Button> yes;
    platform::Ref<platform::Button> no;
    platform::Ref<platform::Animator> anim;  // "Exit"

    static void Fields(platform::FieldSink& f);
    void Init();
    // Asks the platform to end the application; the record was saved when it last changed.
    void Yes();
    void No();
};
