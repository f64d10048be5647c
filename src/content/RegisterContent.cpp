/*
 * Pairs the content services with the names that select them; RegisterGameComponents uses the same
 * three keys, so a rename belongs in both.
 */
#include "content/RegisterContent.h"

#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "content/VibrateController.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterContentComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<ResourceManager>("ResourceManager");
    ComponentRegistry::Register<SoundManager>("SoundManager");
    ComponentRegistry::Register<VibrateController>("VibrateController");
}
