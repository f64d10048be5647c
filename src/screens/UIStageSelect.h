#pragma once
// The stage select: 20 stage buttons on pages of nine, a main-menu button and a play button
// that starts the highlighted stage behind the curtain.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class Transform;
}  // namespace platform

class StageButton;

class UIStageSelect : public platform::Component {
public:
    static constexpr int TOTAL_STAGE = 20;
    static constexpr int PER_PAGE = 9;

    platform::Ref<platform::Animator> anim;  // "Exit"; the one on this object when unset
    platform::Ref<platform::Button> mainMenu;
    platform::Ref<platform::Button> playGame;
    std::vector<platform::Ref<platform::Transform>> panelStage;  // the pages
    std::vector<platform::Ref<StageButton>> stage;

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void MainMenu();
    void PlayGame();
};
