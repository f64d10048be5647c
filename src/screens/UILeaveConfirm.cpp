/*
 * Answers the leave dialog: Init wires the two buttons, Yes asks the application to quit, and No
 * hands over to the main menu through the exit transition of the shared ScreenFlow.
 */
#include "screens/UILeaveConfirm.h"

#include "content/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/device/Screen.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "screens/ScreenFlow.h"

using namespace platform;

void UILeaveConfirm::Fields(FieldSink& f) {
    f("yes", &UILeaveConfirm::yes);
    f("no", &UILeaveConfirm::no);
    f("anim", &UILeaveConfirm::anim);
}

// Call it once per dialog: each call adds further listeners, and a press would then run its
// handler more than once.
void UILeaveConfirm::Init() {
    if (Button* b = yes.Get()) b->onClick.AddListener([this] { Yes(); });
    if (Button* b = no.Get()) b->onClick.AddListener([this] { No(); });
}

void UILeaveConfirm::Yes() { Application::Quit(); }

void UILeaveConfirm::No() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    if (ScreenFlow* ui = ScreenFlow::Current())
        ui->UITransition(anim.Get(), "Exit", &GetSceneObject(), UISTATE::MAINMENU, ScreenFlow::TRANSITION_SECONDS);
}
