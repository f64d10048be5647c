#pragma once
// The pause dialog over a paused stage: no resumes it, yes abandons it for the main menu.
#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
}  // namespace platform

class UIPause : public platform::Component {
public:
    static constexpr float LEVEL_LABEL_DELAY = 0.3f;  // scaled seconds from no to the level label's "Enter"

    platform::Ref<platform::Animator> anim;  // "Exit"
    platform::Ref<platform::Button> yes;
    platform::Ref<platform::Button> no;

    static void Fields(platform::FieldSink& f);
    void Init();
    void No();
    void Yes();

private:
    platform::Task Wait();
};
