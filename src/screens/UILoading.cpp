/*
 * Moves the loading bar and cycles its label until ExitTransition leaves for the main menu.
 * SetLoadingValue starts a tween to each new step, and Update takes over once that has settled,
 * creeping towards a limit short of full. The label runs in its own endless task, started by
 * Start.
 */
#include "screens/UILoading.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITweens.h"
#include "screens/ScreenFlow.h"

using namespace platform;

void UILoading::Fields(FieldSink& f) {
    f("anim", &UILoading::anim);
    f("text_Loading", &UILoading::text_Loading);
    f("loading_fill", &UILoading::loading_fill);
}

void UILoading::Start() { StartTask(LabelCycle()); }

Task UILoading::LabelCycle() {
    static const char* const labels[] = {"Loading", "Loading.", "Loading..", "Loading..."};
    for (;;)
        for (const char* label : labels) {
            // The wait comes first, so the first label is written half a second after the start
            // and a full cycle takes 2 s.
            co_await WaitForSeconds(LABEL_SECONDS);
            if (Text* t = text_Loading.Get()) t->SetText(label);
        }
}

void UILoading::SetLoadingValue(float value) {
    barSteps.push_back(value);
    stepValue_ = value;
    stepSettles_ = 0;
    Image* fill = loading_fill.Get();
    // A bar that crept past the step stays where it is and creeps on.
    if (!fill || fill->FillAmount() >= value) return;
    stepSettles_ = BAR_SECONDS;
    UITweens::FillAmount(fill, value, BAR_SECONDS);
}

void UILoading::Update() {
    Image* fill = loading_fill.Get();
    if (!fill) return;
    const float dt = Time::UnscaledDeltaTime();
    // While the tween moves the bar, creeping would write the same fill amount, so it waits until
    // the time has run out.
    if (stepSettles_ > 0) {
        stepSettles_ -= dt;
        return;
    }
    // After a step to 0.5 the limit is 0.5 + 0.5 * 0.4 = 0.7; after a step to 1 there is nothing
    // left to creep.
    const float end = stepValue_ + (1 - stepValue_) * CREEP_SHARE;
    const float now = fill->FillAmount();
    if (now >= end) return;
    // The cap at 1 keeps a very long frame from overshooting the limit.
    fill->SetFillAmount(now + (end - now) * std::min(1.0f, CREEP_RATE * dt));
}

void UILoading::ExitTransition() {
    if (ScreenFlow* ui = ScreenFlow::Current())
        ui->UITransition(anim.Get(), "Exit", &GetSceneObject(), UISTATE::MAINMENU, ScreenFlow::TRANSITION_SECONDS);
}
