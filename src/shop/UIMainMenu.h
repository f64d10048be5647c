#pragma once
// The main menu as this build has it: the title, the level label and one button. The button
// starts the run from the menu and, after a win or a loss, pays out the stage's gems and goes
// back to the menu with the stage of the saved level rebuilt.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
class FieldSink;
class SceneObject;
class Text;
}  // namespace platform

class UIMainMenu : public platform::Component {
public:
    platform::Ref<platform::Button> playButton;
    platform::Ref<platform::Text> buttonLabel;
    platform::Ref<platform::Text> levelText;
    platform::Ref<platform::Text> infoText;
    platform::Ref<platform::SceneObject> menuRoot;

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Update() override;
    void OnPlay();
};
