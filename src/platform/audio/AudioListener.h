#pragma once
// The ears of the scene, and the switch of the global audio pause. Sounds play whether or
// not a listener exists (there is no spatial audio); a second enabled listener is reported.
#include "platform/scene/Component.h"

namespace platform {

class AudioListener : public Component {
public:
    // The global pause of the current engine's audio (AudioSystem::SetPaused).
    static void SetPause(bool paused);
    static bool Pause();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
