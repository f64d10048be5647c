#include "app/RegisterComponents.h"

#include "app/Spinner.h"
#include "core/RegisterGame.h"
#include "platform/animation/RegisterAnimation.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/physics/RegisterPhysics.h"
#include "platform/render/RegisterRender.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RegisterUI.h"

void RegisterAllComponents() {
    platform::RegisterPhysicsComponents();
    platform::RegisterAnimationComponents();
    platform::RegisterAudioComponents();
    platform::RegisterRenderComponents();
    platform::RegisterUIComponents();
    RegisterGameComponents();
    platform::ComponentRegistry::Register<Spinner>("Spinner");
}
