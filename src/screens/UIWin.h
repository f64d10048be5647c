#pragma once
// The win screen. This build has its layout and the bare road on from it: the claim button
// pays out the stage's gems once and fades back to the main menu, where the next stage is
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

class UIWin : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Button> claim;
    platform::Ref<platform::Text> levelText;  // "Level N cleared"
    platform::Ref<platform::Text> gemText;    // the stage's gems
    platform::Ref<platform::Text> killText;   // the stage's kills

    static void Fields(platform::FieldSink& f);
    void Init();
    // A fresh win: texts from the stage just played, the claim button live again.
    void ResetUIWin();
    void Claim();
};
