#pragma once
// The gem balance in the top corner, with the states "Enter", "Exit" and "Jump".
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class Text;
class Transform;
}  // namespace platform

class UICash : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Text> cash_Text;
    platform::Ref<platform::Transform> gem;  // the icon flying gems land on

    static void Fields(platform::FieldSink& f);
    // Writes the saved balance.
    void SetCashText();
};
