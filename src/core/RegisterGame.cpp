/*
 * Fills the component registry for loading, screens, scripting and combat in one pass. Each call
 * ties a class to a key spelled like it, and a template entry picks its component by that key, so
 * the strings are part of the content format: a class can be renamed while its key stays, but a
 * new key needs the templates changed as well. Call it before loading content that uses these
 * names.
 */
#include "core/RegisterGame.h"

#include "combat/AimTarget.h"
#include "combat/Bullet.h"
#include "combat/ChangeEnemySkin.h"
#include "combat/Explosion.h"
#include "combat/LaserAim.h"
#include "combat/Enemy.h"
#include "combat/LookAt.h"
#include "combat/MainCamera.h"
#include "combat/MetaTarget.h"
#include "combat/Player.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "content/VibrateController.h"
#include "core/CallbackManager.h"
#include "core/ColliderCallback.h"
#include "core/GameManager.h"
#include "core/LoadManager.h"
#include "core/ScreenOptimizer.h"
#include "platform/scene/ComponentRegistry.h"
#include "screens/UIManager.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"
#include "scripting/SceneryComponents.h"
#include "scripting/VehicleCar.h"
#include "shop/UIMainMenu.h"

using platform::ComponentRegistry;

void RegisterGameComponents() {
    ComponentRegistry::Register<LoadManager>("LoadManager");
    ComponentRegistry::Register<UIMainMenu>("UIMainMenu");
    ComponentRegistry::Register<GameManager>("GameManager");
    // RegisterCoreComponents also registers this class and ColliderCallback, so keep the keys
    // equal in both places.
    ComponentRegistry::Register<CallbackManager>("CallbackManager");
    ComponentRegistry::Register<ColliderCallback>("ColliderCallback");
    ComponentRegistry::Register<ScreenOptimizer>("ScreenOptimizer");
    ComponentRegistry::Register<UIManager>("UIManager");
    ComponentRegistry::Register<ResourceManager>("ResourceManager");
    ComponentRegistry::Register<SoundManager>("SoundManager");
    ComponentRegistry::Register<VibrateController>("VibrateController");
    ComponentRegistry::Register<Commanders>("Commanders");
    ComponentRegistry::Register<Commander>("Commander");
    ComponentRegistry::Register<EnvironmentCollide>("EnvironmentCollide");
    ComponentRegistry::Register<E_SpawnPoints>("E_SpawnPoints");
    ComponentRegistry::Register<Floor>("Floor");
    ComponentRegistry::Register<Worker>("Worker");
    ComponentRegistry::Register<VehicleCar>("VehicleCar");
    ComponentRegistry::Register<Player>("Player");
    // Weapons is the set and Weapon a single piece, though the keys differ by one letter. A set
    // with an empty list collects the Weapon components in its hierarchy, so its template depends
    // on both names.
    ComponentRegistry::Register<Weapons>("Weapons");
    ComponentRegistry::Register<Weapon>("Weapon");
    ComponentRegistry::Register<Enemy>("Enemy");
    // Projectile templates carry this component on their root, so they depend on this key.
    ComponentRegistry::Register<Bullet>("Bullet");
    ComponentRegistry::Register<Explosion>("Explosion");
    ComponentRegistry::Register<ChangeEnemySkin>("ChangeEnemySkin");
    ComponentRegistry::Register<MainCamera>("MainCamera");
    ComponentRegistry::Register<LookAt>("LookAt");
    ComponentRegistry::Register<MetaTarget>("MetaTarget");
    ComponentRegistry::Register<LaserAim>("LaserAim");
    ComponentRegistry::Register<AimTarget>("AimTarget");
}
