#pragma once
// A trigger zone: slows time while the character is inside and runs its command list.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "scripting/Command.h"

namespace platform {
class FieldSink;
}
class MetaTarget;

class Commander : public platform::Component {
public:
    float interpolateEnter = 0;
    float interpolateExit = 0;
    float timeSlowDown = 0.5f;
    std::vector<Command> commands;
    bool isFlip = false;
    bool isWantFlip = false;
    platform::Ref<MetaTarget> metaTarget;
    bool executeOnExit = true;

    static void Fields(platform::FieldSink& f);
};
