#pragma once
// The stage list of the stage select: one entry per stage, the first unlocked. It sits on the
// manager's object; the loader builds one stage button per entry.
#include <vector>

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
}

// One stage of the list.
struct Level {
    int levelText = 0;      // the stage number
    bool isUnlock = false;  // playable from the stage select
    platform::Ref<platform::Button> levelSelect;
};

class StageOrganizer : public platform::Component {
public:
    static constexpr int TOTAL_STAGE = 20;

    std::vector<Level> levelList;
    int levelButton = 1;  // the number the next entry gets

    // Fills levelList with TOTAL_STAGE entries, then waits one physics step.
    platform::Task PreLoad();
};
