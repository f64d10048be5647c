#pragma once
// The in-stage weapon offer's screen: three item cards over the airdrop, and a button to go on
// without one. This build has its layout and the way on (the done path: back to the running
// pose, then the stage ends as a win); the cards' purchases come with the offer's own work.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
class FieldSink;
}  // namespace platform

class UIInGameShop : public platform::Component {
public:
    platform::Ref<platform::Button> done;

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Done();
};
