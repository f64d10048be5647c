#include "screens/UILose.h"

#include "content/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/UIManager.h"

using namespace platform;

void UILose::Fields(FieldSink& f) {
    f("anim", &UILose::anim);
    f("noThanks", &UILose::noThanks);
    f("levelText", &UILose::levelText);
    f("gemText", &UILose::gemText);
    f("killText", &UILose::killText);
}

void UILose::Init() {
    if (Button* b = noThanks.Get()) b->onClick.AddListener([this] { NoThanks(); });
}

void UILose::ResetUILose() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->isStageSelect = false;
    if (Button* b = noThanks.Get()) b->SetInteractable(true);
    if (Text* t = levelText.Get()) t->SetText("Level " + std::to_string(ui->levelSelected) + " failed");
    if (Text* t = gemText.Get()) t->SetText("+" + std::to_string(ui->tempCash));
    if (Text* t = killText.Get()) t->SetText(std::to_string(ui->tempKill) + " kills");
}

void UILose::NoThanks() {
    UIManager* ui = UIManager::Instance();
    Button* b = noThanks.Get();
    if (!ui || (b && !b->Interactable())) return;
    if (b) b->SetInteractable(false);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::DECLINE);
    ui->PayOutAndLeave();
}
