#pragma once
// The lose screen. This build has its layout and the bare road on from it: the no-thanks button
// pays out the stage's gems once and fades back to the main menu, where the same stage is
// built. The rewarded-video multipliers, the flying gems and the interstitial come with the
// end screens' own work.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class Text;
}  // namespace platform

class UILose : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Button> noThanks;
    platform::Ref<platform::Text> levelText;  // "Level N failed"
    platform::Ref<platform::Text> gemText;    // the stage's gems
    platform::Ref<platform::Text> killText;   // the stage's kills

    static void Fields(platform::FieldSink& f);
    void Init();
    // A fresh loss: texts from the stage just played, the no-thanks button live again.
    void ResetUILose();
    void NoThanks();
};
