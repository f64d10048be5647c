#pragma once
// The main menu: play, shop, settings and stage select, over a row of stage pictures that hop
// one after another every five seconds while the menu is up.
#include <vector>

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class Transform;
}  // namespace platform

class UIMainMenu : public platform::Component {
public:
    static constexpr float PICTURE_PERIOD = 5.0f;  // scaled seconds between two waves of the pictures
    static constexpr float PICTURE_HOP = 40.0f;    // canvas units

    platform::Ref<platform::Animator> anim;      // "Exit" when the menu leaves
    platform::Ref<platform::Animator> textAnim;  // the title's
    platform::Ref<platform::Button> play, skin, setting, stageSelect;
    std::vector<platform::Ref<platform::Transform>> stageImage;  // the stage pictures
    float timerAnimate = PICTURE_PERIOD;

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Update() override;
    void Init();
    // Starts the stage built behind the menu; ignored (logged) while it is still building.
    void Play();
    void Skin();
    void Setting();
    void StageSelect();
    void ResetUIMainMenu();

private:
    platform::Task AnimatedStageImage();
    platform::TaskHandle pictures_;
};
