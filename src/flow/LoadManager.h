#pragma once
// The start-up sequencer: makes the platform settings, then brings up the screens, the
// content, the sound tables, the first stage and the frame-rate check, each step waiting for
// the previous one.
#include "platform/loop/Task.h"
#include "platform/scene/Component.h"

class LoadManager : public platform::Component {
public:
    void Start() override;
    platform::Task Init();
};
