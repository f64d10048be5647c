#pragma once
// One checkpoint mark of the HUD ("Prefabs/UI/UICheckpoint"); its fill shows a reached mark.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class Image;
}  // namespace platform

class UICheckpoint : public platform::Component {
public:
    platform::Ref<platform::Image> checkpointFill;

    static void Fields(platform::FieldSink& f);
};
