/*
 * Gives the component registry a name for each combat component, here the same as its class name,
 * in a single call.
 */
#include "combat/RegisterCombat.h"

#include "combat/AimTarget.h"
#include "combat/Bullet.h"
#include "combat/ChangeEnemySkin.h"
#include "combat/Enemy.h"
#include "combat/Explosion.h"
#include "combat/LaserAim.h"
#include "combat/LookAt.h"
#include "combat/MainCamera.h"
#include "combat/MetaTarget.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "platform/scene/ComponentRegistry.h"

// Run this before loading a template or scene that uses these components. The strings are what the
// data refers to, so renaming a class must not change its string unless the data changes too. A
// new component type needs its own line here.
void RegisterCombatComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<RunState>("RunState");
    ComponentRegistry::Register<Player>("Player");
    ComponentRegistry::Register<Weapons>("Weapons");
    ComponentRegistry::Register<Weapon>("Weapon");
    ComponentRegistry::Register<Enemy>("Enemy");
    ComponentRegistry::Register<Bullet>("Bullet");
    ComponentRegistry::Register<Explosion>("Explosion");
    ComponentRegistry::Register<ChangeEnemySkin>("ChangeEnemySkin");
    ComponentRegistry::Register<MainCamera>("MainCamera");
    ComponentRegistry::Register<LookAt>("LookAt");
    ComponentRegistry::Register<MetaTarget>("MetaTarget");
    ComponentRegistry::Register<LaserAim>("LaserAim");
    ComponentRegistry::Register<AimTarget>("AimTarget");
}
