/*
 * ResetUIWin fills the screen from ScreenFlow's tempKill and tempCash and picks the offer; a claim
 * button then leads to one of two payouts. The plain claim pays at once, while a multiplier waits
 * for the rewarded video, whose outcome calls either Earned, which multiplies tempCash, or Claim.
 * Both payouts make the gems jump and start a delayed fade to the main menu. isTripleAds carries
 * the choice of offer to the next reset.
 */
#include "screens/UIWin.h"

#include "combat/RunState.h"
#include "content/SoundManager.h"
#include "content/VibrateController.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/EndScreenAds.h"
#include "screens/ScreenFlow.h"
#include "screens/UILevel.h"

using namespace platform;

void UIWin::Fields(FieldSink& f) {
    f("anim", &UIWin::anim);
    f("claim", &UIWin::claim);
    f("claim2x", &UIWin::claim2x);
    f("claim3x", &UIWin::claim3x);
    f("kill_Text", &UIWin::kill_Text);
    f("cash_Text", &UIWin::cash_Text);
    f("claim_Text", &UIWin::claim_Text);
    f("levelText", &UIWin::levelText);
    f("getGem", &UIWin::getGem);
    f("gemHolder", &UIWin::gemHolder);
}

void UIWin::Init() {
    if (Button* b = claim.Get()) b->onClick.AddListener([this] { Claim(); });
    if (Button* b = claim2x.Get()) b->onClick.AddListener([this] { Claim2X(); });
    if (Button* b = claim3x.Get()) b->onClick.AddListener([this] { Claim3X(); });
}

void UIWin::ResetUIWin() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    ui->isStageSelect = false;
    payout.isMore = false;
    SetButton(true);
    if (Text* t = kill_Text.Get()) t->SetText("X" + std::to_string(ui->tempKill));
    if (Text* t = cash_Text.Get()) t->SetText("X" + std::to_string(ui->tempCash));
    // The level label knows which stage was played; levelSelected stands in when there is no
    // label.
    const int played = ui->LevelLabel() ? ui->LevelLabel()->Currlevel : ui->levelSelected;
    if (Text* t = levelText.Get()) t->SetText("Lv " + std::to_string(played));
    Button* two = claim2x.Get();
    Button* three = claim3x.Get();
    if (end_screen_ads::RewardedVideoReady()) {
        if (Text* t = claim_Text.Get()) t->SetText("No, Thanks");
        // Just one offer shows: 3X after a plain claim, 2X after a multiplier was taken.
        if (two) two->GetSceneObject().SetActive(!isTripleAds);
        if (three) three->GetSceneObject().SetActive(isTripleAds);
    } else {
        if (Text* t = claim_Text.Get()) t->SetText("Claim: " + std::to_string(ui->tempCash) + " Gems");
        for (Button* b : {two, three})
            if (b) {
                b->GetSceneObject().SetActive(false);
                // SetButton(true) above enabled all three buttons, so the hidden offers are
                // switched off again here.
                b->SetInteractable(false);
            }
    }
    task = StartTask(WaitingAction([this] { InterstitialExcecute(); }, INTERSTITIAL_DELAY_SECONDS));
}

// Also the fallback of a multiplier whose video fails or can't be shown, so it must work after
// ClaimMultiplied has already run.
void UIWin::Claim() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    ui->ShowInputBlocker();
    // The fade below waits in scaled time, so the scale is set to 1 first.
    Time::SetTimeScale(1);
    if (SceneObject* holder = gemHolder.Get()) holder->SetActive(true);
    end_screen_ads::Feedback(SFX::ACCEPT);
    // Turning down the offer, or losing it to a failed video, makes the next one 3X.
    isTripleAds = true;
    SetButton(false);
    payout.GemJump(getGem, gemHolder, false);
    task = StartTask(WaitingAction([this] { WaitandExecute(); }, FADE_DELAY_SECONDS));
}

void UIWin::Claim2X() { ClaimMultiplied(2); }
void UIWin::Claim3X() { ClaimMultiplied(3); }

// Handles the click only; the gems are paid when the video reports its outcome.
void UIWin::ClaimMultiplied(int factor) {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    Time::SetTimeScale(1);
    end_screen_ads::Feedback(SFX::ACCEPT);
    // Disabled before the video is asked for, so a second tap can't start another claim.
    SetButton(false);
    isTripleAds = false;
    // Read before the video is requested, so the click events report the gems before Earned
    // multiplies them.
    const int gems = ui->tempCash;
    Ref<UIWin> self(this);
    // The first callback pays the multiplied gems, the second falls back to the plain claim. Both
    // hold a Ref because the outcome may come after this screen is gone.
    const bool shown = end_screen_ads::ShowRewardedVideo(
        [self, factor] {
            if (UIWin* w = self.Get()) w->Earned(factor);
        },
        [self] {
            if (UIWin* w = self.Get()) w->Claim();
        });
    const std::string event = factor == 2 ? "Click2xGems" : "Click3xGems";
    end_screen_ads::DesignEvent(factor == 2 ? "Click2XGems" : "Click3xGems", gems);
    ui->SendAnalytic(event, "TotalGems", gems);
    // Nothing could be shown, so no outcome will come: the plain claim goes on from here.
    if (!shown) {
        Vantor::LogWarning("UIWin: no rewarded video could be shown; claiming the plain payout");
        Claim();
    }
}

void UIWin::Claim2XEarned() { Earned(2); }
void UIWin::Claim3XEarned() { Earned(3); }

void UIWin::Earned(int factor) {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    if (SceneObject* holder = gemHolder.Get()) holder->SetActive(true);
    payout.isMore = false;
    // Changes the shared total itself, so the events and the payout that follow see the new
    // amount: 40 gems at 3X become 120. A second call for the same win would multiply again.
    ui->tempCash *= factor;
    const std::string event = factor == 2 ? "Success2XGems" : "Success3XGems";
    end_screen_ads::DesignEvent(event, ui->tempCash);
    ui->SendAnalytic(event, "TotalGems", ui->tempCash);
    payout.GemJump(getGem, gemHolder, true);
    task = StartTask(WaitingAction([this] { WaitandExecute(); }, FADE_DELAY_SECONDS));
}

Task UIWin::WaitingAction(std::function<void()> act, float waitSec) {
    // An empty function would throw when called, so the task ends without waiting.
    if (!act) co_return;
    co_await WaitForSeconds(waitSec);
    act();
}

void UIWin::WaitandExecute() {
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->FadeTransition(UISTATE::MAINMENU);
}

void UIWin::InterstitialExcecute() { end_screen_ads::Interstitial(true); }

// Affects only whether the buttons react, not whether they are visible.
void UIWin::SetButton(bool value) {
    for (const Ref<Button>& b : {claim, claim2x, claim3x})
        if (Button* button = b.Get()) button->SetInteractable(value);
}
