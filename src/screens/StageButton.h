#pragma once
// One stage of the stage select ("Prefabs/UI/StageButton"): its number, "Cleared" or
// "Uncleared", a lock cover while locked and a highlight while selected.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
class FieldSink;
class SceneObject;
class Text;
}  // namespace platform

class StageButton : public platform::Component {
public:
    int level = 0;  // the stage number
    platform::Ref<platform::Text> levelText, stageText, statusText;
    platform::Ref<platform::Button> unlocked;          // interactable exactly when the stage is unlocked
    std::vector<platform::Color> colorChange;          // [0] normal text colour, [1] selected
    platform::Ref<platform::SceneObject> selectPanel;  // the highlight
    platform::Ref<platform::SceneObject> locked;       // the lock cover

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void EnableStageButton();
    void SelectStage();
    // Colour `i` of colorChange on both texts (nothing when there is no such colour).
    void Tint(size_t i, const StageButton* from = nullptr);
};
