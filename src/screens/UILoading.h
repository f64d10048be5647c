#pragma once
// The loading screen of the start scene: a progress bar that start-up fills in steps and a
// label cycling "Loading", "Loading.", "Loading..", "Loading..." every half second. Between
// steps the bar creeps on towards the rest, never past CREEP_SHARE of it, so a long step
// shows as slow progress rather than a stall; the bar never goes back.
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
    static constexpr float CREEP_SHARE = 0.4f;    // of the bar left after the last step
    static constexpr float CREEP_RATE = 1.2f;     // per real second, of the way to the creep's end

    platform::Ref<platform::Animator> anim;  // state "Exit"
    platform::Ref<platform::Text> text_Loading;
    platform::Ref<platform::Image> loading_fill;  // its fill amount (0..1) is the bar
    std::vector<float> barSteps;                  // the values the bar was sent to, in order

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Update() override;
    void SetLoadingValue(float value);
    // Leaves for the main menu through the exit transition.
    void ExitTransition();

private:
    platform::Task LabelCycle();
    float stepValue_ = 0;    // the last step's value
    float stepSettles_ = 0;  // real seconds left of the last step's tween
    bool stepped_ = false;
};
