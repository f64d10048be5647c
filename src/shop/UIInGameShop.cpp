#include "shop/UIInGameShop.h"

#include "content/SoundManager.h"
#include "flow/GameManager.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "screens/UIManager.h"

using namespace platform;

void UIInGameShop::Fields(FieldSink& f) { f("done", &UIInGameShop::done); }

void UIInGameShop::Start() {
    if (Button* b = done.Get()) b->onClick.AddListener([this] { Done(); });
}

void UIInGameShop::Done() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    GetSceneObject().SetActive(false);
    if (UIManager* ui = UIManager::Instance()) ui->SetMain();
    if (GameManager* gm = GameManager::Instance()) gm->FinishGame();
}
