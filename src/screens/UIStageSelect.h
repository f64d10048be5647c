#pragma once
// The stage select: 20 stage buttons on pages of nine, a main-menu button and a play button
// that starts the highlighted stage behind the curtain. The pages sit in a pager that opens on
// the highlighted stage's page.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class Transform;
class UIScrollSnapping;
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
    platform::Ref<platform::UIScrollSnapping> pager;  // turns the pages; optional

    static void Fields(platform::FieldSink& f);
    void Start() override;
    // Opens on the page of the highlighted stage.
    void OnEnable() override;
    void MainMenu();
    void PlayGame();
};
