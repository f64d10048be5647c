#include "app/RegisterComponents.h"

#include "core/RegisterGame.h"
#include "platform/animation/RegisterAnimation.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/physics/RegisterPhysics.h"
#include "platform/render/RegisterRender.h"
#include "platform/ui/RegisterUI.h"

void RegisterAllComponents() {
    platform::RegisterPhysicsComponents();
    platform::RegisterAnimationComponents();
    platform::RegisterAudioComponents();
    platform::RegisterRenderComponents();
    platform::RegisterUIComponents();
    RegisterGameComponents();
}
