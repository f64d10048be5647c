#include "screens/UILoading.h"

#include "platform/animation/Animator.h"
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
            co_await WaitForSeconds(LABEL_SECONDS);
            if (Text* t = text_Loading.Get()) t->SetText(label);
        }
}

void UILoading::SetLoadingValue(float value) {
    barSteps.push_back(value);
    if (Image* fill = loading_fill.Get()) UITweens::FillAmount(fill, value, BAR_SECONDS);
}

void UILoading::ExitTransition() {
    if (ScreenFlow* ui = ScreenFlow::Current())
        ui->UITransition(anim.Get(), "Exit", &GetSceneObject(), UISTATE::MAINMENU, ScreenFlow::TRANSITION_SECONDS);
}
