#include "screens/UIWin.h"

#include "content/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/UIManager.h"

using namespace platform;

void UIWin::Fields(FieldSink& f) {
    f("anim", &UIWin::anim);
    f("claim", &UIWin::claim);
    f("levelText", &UIWin::levelText);
    f("gemText", &UIWin::gemText);
    f("killText", &UIWin::killText);
}

void UIWin::Init() {
    if (Button* b = claim.Get()) b->onClick.AddListener([this] { Claim(); });
}

void UIWin::ResetUIWin() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->isStageSelect = false;
    if (Button* b = claim.Get()) b->SetInteractable(true);
    if (Text* t = levelText.Get()) t->SetText("Level " + std::to_string(ui->levelSelected) + " cleared");
    if (Text* t = gemText.Get()) t->SetText("+" + std::to_string(ui->tempCash));
    if (Text* t = killText.Get()) t->SetText(std::to_string(ui->tempKill) + " kills");
}

void UIWin::Claim() {
    UIManager* ui = UIManager::Instance();
    Button* b = claim.Get();
    if (!ui || (b && !b->Interactable())) return;
    if (b) b->SetInteractable(false);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    ui->PayOutAndLeave();
}
