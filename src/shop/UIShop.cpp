#include "shop/UIShop.h"

#include "content/SoundManager.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/Button.h"
#include "screens/UIManager.h"

using namespace platform;

void UIShop::Fields(FieldSink& f) { f("back", &UIShop::back); }

void UIShop::Start() {
    if (Button* b = back.Get()) b->onClick.AddListener([this] { Back(); });
}

void UIShop::Back() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    if (UIManager* ui = UIManager::Instance()) ui->SetUIState(UISTATE::MAINMENU);
}
