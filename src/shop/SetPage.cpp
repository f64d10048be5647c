/*
 * Handles one category tab of the shop: Start fills in an unset root and connects the button, a
 * press plays a sound and passes the category to the shop, and ShowPressed swaps the two looks.
 */
#include "shop/SetPage.h"

#include "content/SoundManager.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "shop/UIShop.h"

using namespace platform;

void SetPage::Fields(FieldSink& f) {
    f("thisbutton", &SetPage::thisbutton);
    f("tabPress", &SetPage::tabPress);
    f("currSkin", &SetPage::currSkin);
    f("tab", &SetPage::tab);
}

Button* SetPage::TabButton() { return thisbutton ? thisbutton.Get() : GetComponent<Button>(); }

void SetPage::Start() {
    if (!tab) tab = Ref<SceneObject>(&GetSceneObject());
    if (Button* b = TabButton()) b->onClick.AddListener([this] { SetButton(); });
}

void SetPage::SetButton() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    if (UIShop* s = shop.Get()) s->SetTab(currSkin);
}

// The released look is this component's own object, so showing the pressed one deactivates it.
void SetPage::ShowPressed(bool pressed) {
    GetSceneObject().SetActive(!pressed);
    if (SceneObject* p = tabPress.Get()) p->SetActive(pressed);
}
