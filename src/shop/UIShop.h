#pragma once
// The shop screen: category tabs, a page of items, the selected item's preview with its price
// and buy/equip button, and a back button. This build has its layout and the way back; the
// catalogue behind it comes with the shop's own work.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
class FieldSink;
}  // namespace platform

class UIShop : public platform::Component {
public:
    platform::Ref<platform::Button> back;

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Back();
};
