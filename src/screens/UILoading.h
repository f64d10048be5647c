#pragma once
// The loading screen of the start scene: a progress bar that start-up fills in steps and a
// label cycling "Loading", "Loading.", "Loading..", "Loading..." every half second.
#include <string>
#include <vector>

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class Image;
class Text;
}  // namespace platform

class UILoading : public platform::Component {
public:
    static constexpr float BAR_SECONDS = 0.5f;    // each step of the bar
    static constexpr float LABEL_SECONDS = 0.5f;  // each label of the cycle, scaled time

    platform::Ref<platform::Animator> anim;  // state "Exit"
    platform::Ref<platform::Text> text_Loading;
    platform::Ref<platform::Image> loading_fill;  // its fill amount (0..1) is the bar
    std::vector<float> barSteps;                  // the values the bar was sent to, in order

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void SetLoadingValue(float value);
    // Leaves for the main menu through the exit transition.
    void ExitTransition();

private:
    platform::Task LabelCycle();
};
