#pragma once
// The stage-select curtain: a full-screen image that fades in, hides the rebuild of the chosen
// stage, fades out and starts the game.
#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class Image;
}  // namespace platform

class UITransition : public platform::Component {
public:
    static constexpr float CURTAIN_SECONDS = 0.3f;  // each fade of the curtain

    platform::Ref<platform::Image> background;  // its alpha goes 0 -> 1 -> 0

    static void Fields(platform::FieldSink& f);
    void StartTransition(int stage, float delay);
    platform::Task StartTransitionTask(int stage, float delay);
};
