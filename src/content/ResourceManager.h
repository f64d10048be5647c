#pragma once
// Turns resource paths into scene content during play: the skin catalogue and the airdrop
// crate at start-up, weapon sets, and short-lived particle effects. Nothing is pooled; every
// effect and weapon set is a fresh clone. Building a whole character (an outfit change) is
// the game flow's business, not this one's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SceneSingleton.h"
#include "platform/loop/Task.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class SkinSO;

namespace platform {
class Animator;
class FieldSink;
class SceneObject;
class Template;
class Transform;
}  // namespace platform

class ResourceManager : public platform::Component {
public:
    // The start scene's resource service, or nullptr when the scene has none.
    static ResourceManager* Instance() { return EngineService<ResourceManager>::Get(); }
    static constexpr const char* PARTICLE_PATH = "Prefabs/VFX/";
    static constexpr const char* SKIN_PATH = "Prefabs/UI/SkinProperty";

    std::vector<std::shared_ptr<SkinSO>> skin;
    std::shared_ptr<platform::Template> aimTargetPrefab;
    platform::Ref<platform::SceneObject> airDrop;
    platform::Ref<platform::Animator> animAirDrop;

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void OnDestroy() override;

    platform::Task Preload();
    void StartParticle(const std::string& obj, platform::Vec3 pos, platform::Quat rot);
    void StartParticle(const std::string& obj, platform::Vec3 pos, platform::Quat rot, float time);
    // The same effect at once, for feedback that must not lag the action (a muzzle flash, a
    // tracer): loaded synchronously, placed before its first frame, under `parent` (keeping
    // its own local placement) or at (pos, rot) in the world, and destroyed `time` seconds of
    // scaled time later (never with time <= 0: it then lives as long as its parent). An
    // unknown name is logged once and yields nullptr.
    platform::SceneObject* SpawnEffect(const std::string& obj, platform::Vec3 pos, platform::Quat rot, float time,
                                       platform::Transform* parent = nullptr);
    // Clones the weapon set "Prefabs/Weapons/<weaponId>" under parent and hands act the clone
    // (nullptr when there is no such template); the caller takes its Weapons component.
    platform::Task LoadWeapons(std::string weaponId, std::function<void(platform::SceneObject*)> act,
                               platform::Transform* parent);
    platform::Task LoadParticle(std::string path, std::function<void(platform::SceneObject*)> act,
                                platform::Transform* parent);

private:
    std::vector<std::string> missingEffects_;  // names already reported by SpawnEffect
    platform::Task ParticleTask(std::string obj, platform::Vec3 pos, platform::Quat rot, float time);
    platform::Task LoadClone(std::string path, platform::Ref<platform::Transform> parent,
                             std::function<void(platform::SceneObject*)> act);
};
