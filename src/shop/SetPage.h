#pragma once
// A category tab of the shop. Its own object is the released look, `tabPress` the pressed one;
// pressing it (or the pager settling on its page) plays the click and turns the shop to its
// category.
#include "core/Skin.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
class FieldSink;
class SceneObject;
}  // namespace platform

class UIShop;

class SetPage : public platform::Component {
public:
    platform::Ref<platform::Button> thisbutton;     // the tab's button: this object's when unset
    platform::Ref<platform::SceneObject> tabPress;  // the pressed look, shown while the tab is current
    SKIN currSkin = SKIN::Outfit;                   // the category the tab shows
    platform::Ref<platform::SceneObject> tab;       // the tab's root: this object when unset
    platform::Ref<UIShop> shop;                     // set by the shop that holds the tab

    static void Fields(platform::FieldSink& f);
    void Start() override;
    // The tab's button (thisbutton, or the one on this object).
    platform::Button* TabButton();
    void SetButton();
    // Pressed or released look.
    void ShowPressed(bool pressed);
};
