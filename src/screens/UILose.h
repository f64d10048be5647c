#pragma once
// The lose screen: a claim of the stage's gems ("Claim: N Gem") and, when a rewarded video is
// ready, an offer to skip the stage (the saved level rises by one once the video was watched
// to its end). A payout flies six gems to the cash display; the fade back to the main menu
// follows 2 s after it began (0.5 s when nothing was earned); an interstitial is asked for
// 1 s after the screen opens.
#include <functional>
#include <vector>

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "screens/EndScreenPayout.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class SceneObject;
class Text;
class Transform;
}  // namespace platform

class UILose : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Button> nothanks;  // the plain claim; label noThanks_Text
    platform::Ref<platform::Button> skipLevel;
    platform::Ref<platform::Text> noThanks_Text;             // "Claim: N Gem"
    platform::Ref<platform::Text> kill_Text;                 // "X" + kills (layout only)
    platform::Ref<platform::Text> levelText;                 // "Lv " + the stage just played (layout only)
    std::vector<platform::Ref<platform::Transform>> getGem;  // the six flying gems
    platform::Ref<platform::SceneObject> gemHolder;          // their parent, shown during a payout

    platform::TaskHandle task;  // the last waiting task started (never stopped)
    EndScreenPayout payout{25, 5, {0, -164}, {0, -259}, true};

    static constexpr float INTERSTITIAL_DELAY_SECONDS = 1.0f;
    static constexpr float FADE_DELAY_SECONDS = 2.0f;        // after a payout began
    static constexpr float EMPTY_FADE_DELAY_SECONDS = 0.5f;  // when nothing was earned

    static void Fields(platform::FieldSink& f);
    void Init();
    void ResetUILose();
    void NoThanks();
    void SkipLevel();
    void SkipLevelEarned();

    // Waits `waitSec` s of scaled time, then runs `act`.
    platform::Task WaitingAction(std::function<void()> act, float waitSec);
    void WaitandExecute();
    void InterstitialExcecute();
    void SetButton(bool value);
};
