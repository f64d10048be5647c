#pragma once
// The start-up sequencer: makes the platform settings, then brings up the screens, the
// content, the sound tables, the first stage and the frame-rate check, each step waiting for
// the previous one. The screens take part through the hub (OnPreload, OnServicesReady,
// OnLoadingComplete), so start-up never calls into the layers above it.
#include "platform/loop/Task.h"
#include "platform/scene/Component.h"

class LoadManager : public platform::Component {
public:
    static constexpr int TARGET_FRAME_RATE = 30;  // frames per second asked of the device

    void Start() override;
    platform::Task Init();
};
