/*
 * Ties component classes to the strings that stored data finds them by, so a class can be renamed
 * freely, but its string must change together with the templates and scenes that use it.
 */
#include "scripting/RegisterScripting.h"

#include "platform/scene/ComponentRegistry.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"
#include "scripting/SceneryComponents.h"
#include "scripting/VehicleCar.h"

void RegisterScriptingComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<Commanders>("Commanders");
    ComponentRegistry::Register<Commander>("Commander");
    ComponentRegistry::Register<EnvironmentCollide>("EnvironmentCollide");
    ComponentRegistry::Register<E_SpawnPoints>("E_SpawnPoints");
    ComponentRegistry::Register<Floor>("Floor");
    ComponentRegistry::Register<Worker>("Worker");
    ComponentRegistry::Register<VehicleCar>("VehicleCar");
}
