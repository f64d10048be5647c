#pragma once
// The win screen: the stage's kills and gems, a plain claim, and, when a rewarded video is
// ready, one multiplier offer (2X or 3X, alternating by what the player did last time). A
// payout flies six gems to the cash display and fades back to the main menu 2 s after it
// began; an interstitial is asked for 1 s after the screen opens.
#include <functional>
#include <string>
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

class UIWin : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Button> claim;                   // plain claim; label claim_Text
    platform::Ref<platform::Button> claim2x, claim3x;        // the multiplier offers; at most one shown
    platform::Ref<platform::Text> kill_Text;                 // "X" + kills
    platform::Ref<platform::Text> cash_Text;                 // "X" + gems earned
    platform::Ref<platform::Text> claim_Text;                // "No, Thanks" or "Claim: N Gems"
    platform::Ref<platform::Text> levelText;                 // "Lv " + the stage just played
    std::vector<platform::Ref<platform::Transform>> getGem;  // the six flying gems
    platform::Ref<platform::SceneObject> gemHolder;          // their parent, shown during a payout

    bool isTripleAds = false;   // the next reset offers 3X (set) or 2X; kept across stages
    platform::TaskHandle task;  // the last waiting task started (never stopped)
    EndScreenPayout payout{40, 8, {103, -233}, {0, -336}, false};

    static constexpr float INTERSTITIAL_DELAY_SECONDS = 1.0f;
    static constexpr float FADE_DELAY_SECONDS = 2.0f;

    static void Fields(platform::FieldSink& f);
    void Init();
    void ResetUIWin();
    void Claim();
    void Claim2X();
    void Claim3X();
    void Claim2XEarned();
    void Claim3XEarned();

    // Waits `waitSec` s of scaled time, then runs `act`.
    platform::Task WaitingAction(std::function<void()> act, float waitSec);
    void WaitandExecute();
    void InterstitialExcecute();
    void SetButton(bool value);

private:
    void ClaimMultiplied(int factor);
    void Earned(int factor);
};
