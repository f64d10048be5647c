/*
 * Pairs core classes with the keys templates use; a changed key no longer matches content that
 * still has the old one.
 */
#include "core/RegisterCore.h"

#include "core/CallbackManager.h"
#include "core/ColliderCallback.h"
#include "core/GameState.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterCoreComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<CallbackManager>("CallbackManager");
    ComponentRegistry::Register<GameState>("GameState");
    ComponentRegistry::Register<ColliderCallback>("ColliderCallback");
}
