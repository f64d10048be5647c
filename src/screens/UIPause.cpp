/*
 * Two buttons end the pause. Each clears ScreenFlow's paused flag, plays its sound with a short
 * vibration and sets a time scale before a screen change is asked for. No puts back the scale held
 * in saveTime and leaves through the exit animation, while yes sets it to 1 and fades away.
 */
#include "screens/UIPause.h"

#include "combat/RunState.h"
#include "content/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "screens/ScreenFlow.h"

using namespace platform;

namespace {
void Feedback(SFX sfx) {
    RunState::Vibrate(50);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(sfx);
}
}  // namespace

void UIPause::Fields(FieldSink& f) {
    f("anim", &UIPause::anim);
    f("yes", &UIPause::yes);
    f("no", &UIPause::no);
}

void UIPause::Init() {
    if (Button* b = yes.Get()) b->onClick.AddListener([this] { Yes(); });
    if (Button* b = no.Get()) b->onClick.AddListener([this] { No(); });
}

void UIPause::No() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    ui->SetIsPaused(false);
    Feedback(SFX::ACCEPT);
    Time::SetTimeScale(ui->saveTime);
    // Started after the time scale is set: Wait counts scaled seconds, so its delay would not run
    // down at a scale of 0.
    StartTask(Wait());
    ui->UITransition(anim.Get(), "Exit", &GetSceneObject(), UISTATE::GAMEPLAY, ScreenFlow::TRANSITION_SECONDS);
}

Task UIPause::Wait() {
    co_await WaitForSeconds(LEVEL_LABEL_DELAY);
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->SetLevelEnter();
}

void UIPause::Yes() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    ui->SetIsPaused(false);
    Feedback(SFX::DECLINE);
    Time::SetTimeScale(1);
    ui->FadeTransition(UISTATE::MAINMENU);
    ui->isStageSelect = false;
}
