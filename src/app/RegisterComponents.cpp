/*
 * Gathers the component types of the whole program in one call, going through the five platform
 * modules first and then the eight game folders, each by its own register function. main calls it
 * once the command line has parsed, ahead of both the stage check and the app. A new folder with
 * components needs its include and its call added here.
 */
#include "app/RegisterComponents.h"

#include "combat/RegisterCombat.h"
#include "content/RegisterContent.h"
#include "core/RegisterCore.h"
#include "flow/RegisterFlow.h"
#include "platform/animation/RegisterAnimation.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/physics/RegisterPhysics.h"
#include "platform/render/RegisterRender.h"
#include "platform/ui/RegisterUI.h"
#include "screens/RegisterScreens.h"
#include "scripting/RegisterScripting.h"
#include "services/RegisterServices.h"
#include "shop/RegisterShop.h"

void RegisterAllComponents() {
    platform::RegisterPhysicsComponents();
    platform::RegisterAnimationComponents();
    platform::RegisterAudioComponents();
    platform::RegisterRenderComponents();
    platform::RegisterUIComponents();
    RegisterCoreComponents();
    RegisterContentComponents();
    RegisterCombatComponents();
    RegisterScriptingComponents();
    RegisterFlowComponents();
    RegisterServicesComponents();
    RegisterScreensComponents();
    RegisterShopComponents();
}
