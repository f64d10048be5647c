#pragma once
// Turns resource paths into scene content during play: the skin catalogue and the airdrop
// crate at start-up, the player character on an outfit change, weapon sets, and short-lived
// particle effects. Nothing is pooled; every effect and weapon set is a fresh clone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/Task.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class SkinSO;
class Weapons;

namespace platform {
class Animator;
class FieldSink;
class SceneObject;
class Template;
class Transform;
}  // namespace platform

class ResourceManager : public platform::Component {
public:
    static inline ResourceManager* Instance = nullptr;
    static constexpr const char* PARTICLE_PATH = "Prefabs/VFX/";
    static constexpr const char* SKIN_PATH = "Prefabs/UI/SkinProperty";

    std::vector<std::shared_ptr<SkinSO>> skin;
    std::shared_ptr<platform::Template> aimTargetPrefab;
    platform::Ref<platform::SceneObject> playerGO;
    platform::Ref<platform::SceneObject> airDrop;
    platform::Ref<platform::Animator> animAirDrop;

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void OnDestroy() override;

    platform::Task Preload();
    void ChangeOutfit(const std::string& outfitName, bool inGame);
    void StartParticle(const std::string& obj, platform::Vec3 pos, platform::Quat rot);
    void StartParticle(const std::string& obj, platform::Vec3 pos, platform::Quat rot, float time);
    platform::Task LoadWeapons(std::string weaponId, std::function<void(Weapons*)> act, platform::Transform* parent);
    platform::Task LoadParticle(std::string path, std::function<void(platform::SceneObject*)> act,
                                platform::Transform* parent);

private:
    platform::Task ParticleTask(std::string obj, platform::Vec3 pos, platform::Quat rot, float time);
    platform::Task LoadClone(std::string path, platform::Ref<platform::Transform> parent,
                             std::function<void(platform::SceneObject*)> act);
    platform::Task WaitTask();
};
