/*
 * Ties each flow component class to the name that scene data uses, so changing a string here
 * breaks the data still holding the old one.
 */
#include "flow/RegisterFlow.h"

#include "flow/GameManager.h"
#include "flow/LoadManager.h"
#include "flow/OutfitChanger.h"
#include "flow/ScreenOptimizer.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterFlowComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<LoadManager>("LoadManager");
    ComponentRegistry::Register<GameManager>("GameManager");
    ComponentRegistry::Register<OutfitChanger>("OutfitChanger");
    ComponentRegistry::Register<ScreenOptimizer>("ScreenOptimizer");
}
