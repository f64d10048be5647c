/*
 * Runs the lose screen from its opening to the fade back to the main menu. ResetUILose fills the
 * texts from ScreenFlow, decides whether the skip is offered and starts the delayed interstitial.
 * A press then leads to NoThanks, or through SkipLevel and the video's outcome to SkipLevelEarned
 * or back to NoThanks. Both endings pay out when there are gems and start the wait for the fade;
 * WaitingAction carries these delays.
 */
#include "screens/UILose.h"

#include "content/SoundManager.h"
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

void UILose::Fields(FieldSink& f) {
    f("anim", &UILose::anim);
    f("nothanks", &UILose::nothanks);
    f("skipLevel", &UILose::skipLevel);
    f("noThanks_Text", &UILose::noThanks_Text);
    f("kill_Text", &UILose::kill_Text);
    f("levelText", &UILose::levelText);
    f("getGem", &UILose::getGem);
    f("gemHolder", &UILose::gemHolder);
}

void UILose::Init() {
    if (Button* b = nothanks.Get()) b->onClick.AddListener([this] { NoThanks(); });
    if (Button* b = skipLevel.Get()) b->onClick.AddListener([this] { SkipLevel(); });
}

void UILose::ResetUILose() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    ui->isStageSelect = false;
    // Undoes the lock a press left behind on the last visit. The skip button is narrowed again
    // below, so this has to come first.
    SetButton(true);
    payout.isMore = false;
    if (Text* t = noThanks_Text.Get()) t->SetText("Claim: " + std::to_string(ui->tempCash) + " Gem");
    if (Text* t = kill_Text.Get()) t->SetText("X" + std::to_string(ui->tempKill));
    // The label's Currlevel is the stage last loaded; the selected stage stands in when there is
    // no label.
    const int played = ui->LevelLabel() ? ui->LevelLabel()->Currlevel : ui->levelSelected;
    if (Text* t = levelText.Get()) t->SetText("Lv " + std::to_string(played));
    const bool ready = end_screen_ads::RewardedVideoReady();
    if (Button* b = skipLevel.Get()) {
        b->GetSceneObject().SetActive(ready);
        b->SetInteractable(ready);
    }
    task = StartTask(WaitingAction([this] { InterstitialExcecute(); }, INTERSTITIAL_DELAY_SECONDS));
}

void UILose::NoThanks() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    // The waits below run in scaled time and would not end if the game were still stopped at scale
    // 0.
    Time::SetTimeScale(1);
    // Locks both buttons so that a second press cannot start another payout.
    SetButton(false);
    end_screen_ads::Feedback(SFX::ACCEPT);
    float wait = EMPTY_FADE_DELAY_SECONDS;
    // With no gems there is nothing to fly, so the fade comes after 0.5 s instead of 2 s.
    if (ui->tempCash != 0) {
        payout.GemJump(getGem, gemHolder, false);
        if (SceneObject* holder = gemHolder.Get()) holder->SetActive(true);
        wait = FADE_DELAY_SECONDS;
    }
    task = StartTask(WaitingAction([this] { WaitandExecute(); }, wait));
}

void UILose::SkipLevel() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    Time::SetTimeScale(1);
    SetButton(false);
    end_screen_ads::Feedback(SFX::ACCEPT);
    // The video may outlast this screen, so the callbacks hold a Ref and look the screen up again
    // instead of keeping `this`.
    Ref<UILose> self(this);
    const bool shown = end_screen_ads::ShowRewardedVideo(
        [self] {
            if (UILose* l = self.Get()) l->SkipLevelEarned();
        },
        [self] {
            // A video that earned nothing falls back to the plain claim, so the player still gets
            // the stage's gems.
            if (UILose* l = self.Get()) l->NoThanks();
        });
    end_screen_ads::DesignEvent("ClickSkipLevel", ui->Level());
    ui->SendAnalytic("ClickSkipLevel", "Level", ui->Level());
    // Nothing could be shown, so no outcome will come: the plain claim goes on from here.
    if (!shown) {
        Vantor::LogWarning("UILose: no rewarded video could be shown; claiming the plain payout");
        NoThanks();
    }
}

void UILose::SkipLevelEarned() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    // Both reports go out before the level rises, so they carry the skipped stage: at level 7 they
    // say 7 and the saved level becomes 8.
    end_screen_ads::DesignEvent("SuccessSkipLevel", ui->Level());
    ui->SendAnalytic("SuccessSkipLevel", "Level", ui->Level());
    // The saturating sum stays at the largest int instead of overflowing.
    ui->SetLevel(SaturatingAdd(ui->Level(), 1));
    float wait = EMPTY_FADE_DELAY_SECONDS;
    if (ui->tempCash != 0) {
        if (SceneObject* holder = gemHolder.Get()) holder->SetActive(true);
        payout.GemJump(getGem, gemHolder, true);
        wait = FADE_DELAY_SECONDS;
    }
    task = StartTask(WaitingAction([this] { WaitandExecute(); }, wait));
}

// `act` is taken by value so that the task owns it across the wait; a reference to the caller's
// temporary would dangle by then. An empty action ends the task without waiting.
Task UILose::WaitingAction(std::function<void()> act, float waitSec) {
    if (!act) co_return;
    co_await WaitForSeconds(waitSec);
    act();
}

void UILose::WaitandExecute() {
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->FadeTransition(UISTATE::MAINMENU);
}

void UILose::InterstitialExcecute() { end_screen_ads::Interstitial(false); }

void UILose::SetButton(bool value) {
    for (const Ref<Button>& b : {nothanks, skipLevel})
        if (Button* button = b.Get()) button->SetInteractable(value);
}
