#include "shop/UISetting.h"

#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "screens/UIManager.h"

using namespace platform;

void UISetting::Fields(FieldSink& f) {
    f("anim", &UISetting::anim);
    f("sound", &UISetting::sound);
    f("vibrate", &UISetting::vibrate);
    f("music", &UISetting::music);
    f("confirm", &UISetting::confirm);
    f("soundAnim", &UISetting::soundAnim);
    f("vibrateAnim", &UISetting::vibrateAnim);
    f("musicAnim", &UISetting::musicAnim);
}

void UISetting::Start() {
    if (Button* b = confirm.Get()) b->onClick.AddListener([this] { Confirm(); });
}

void UISetting::Confirm() {
    if (UIManager* ui = UIManager::Instance())
        ui->UITransition(anim.Get(), "Exit", &GetSceneObject(), UISTATE::MAINMENU, UIManager::TRANSITION_SECONDS);
}
