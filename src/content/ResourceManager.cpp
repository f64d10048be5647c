/*
 * Loads templates by path and clones them into the scene. Preload fills the skin list and keeps
 * one hidden crate clone. Effects take one of two routes: StartParticle starts a task that loads
 * across several physics steps, while SpawnEffect loads and places the clone before it returns.
 * The task route and LoadWeapons share LoadClone, which delivers its result through a callback,
 * nullptr when the template is missing. Awake registers the component as the service and OnDestroy
 * withdraws it.
 */
#include "content/ResourceManager.h"

#include <algorithm>

#include "content/SkinSO.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"

using namespace platform;

void ResourceManager::Fields(FieldSink& f) { f("aimTargetPrefab", &ResourceManager::aimTargetPrefab); }

void ResourceManager::Awake() { EngineService<ResourceManager>::Set(this); }

void ResourceManager::OnDestroy() { EngineService<ResourceManager>::Clear(this); }

Task ResourceManager::Preload() {
    // Entries are appended, so a second run of Preload would list each skin twice.
    for (auto& entry : Engine::Current()->GetResources().LoadAll<SkinSO>(SKIN_PATH)) skin.push_back(entry);
    co_await WaitForFixedUpdate();
    auto crate = Engine::Current()->GetResources().Load<Template>("Prefabs/Airdrop/Airdrop");
    SceneObject* clone = crate ? Instantiate(crate) : nullptr;
    if (!clone) {
        // On this path airDrop and animAirDrop stay empty, so their users must check them; the
        // skins are already listed.
        Vantor::LogError("ResourceManager: the airdrop crate \"Prefabs/Airdrop/Airdrop\" is missing");
        co_return;
    }
    airDrop = Ref<SceneObject>(clone);
    animAirDrop = Ref<Animator>(clone->GetComponentInChildren<Animator>(true));
    clone->SetActive(false);
}

void ResourceManager::StartParticle(const std::string& obj, Vec3 pos, Quat rot) { StartParticle(obj, pos, rot, 1.0f); }

void ResourceManager::StartParticle(const std::string& obj, Vec3 pos, Quat rot, float time) {
    StartTask(ParticleTask(obj, pos, rot, time));
}

// obj is taken by value because the task outlives the reference StartParticle was given. The clone
// exists for a physics step before it is placed; with time 1 it is destroyed one step plus one
// second after that.
Task ResourceManager::ParticleTask(std::string obj, Vec3 pos, Quat rot, float time) {
    co_await WaitForFixedUpdate();
    Ref<SceneObject> effect;
    co_await LoadParticle(
        PARTICLE_PATH + obj, [&effect](SceneObject* o) { effect = Ref<SceneObject>(o); }, nullptr);
    co_await WaitForFixedUpdate();
    if (SceneObject* e = effect.Get()) {
        e->GetTransform().SetPosition(pos);
        e->GetTransform().SetRotation(rot);
        // Whatever it emitted where the template put it is dropped: the effect starts here.
        for (ParticleSystem* ps : e->GetComponentsInChildren<ParticleSystem>()) ps->Restart(false);
    }
    co_await WaitForFixedUpdate();
    co_await WaitForSeconds(time);
    // Looked up again because the clone may have been destroyed during the waits.
    if (SceneObject* e = effect.Get()) Destroy(e);
}

SceneObject* ResourceManager::SpawnEffect(const std::string& obj, Vec3 pos, Quat rot, float time, Transform* parent) {
    const std::string path = PARTICLE_PATH + obj;
    auto asset = Engine::Current()->GetResources().Load<Template>(path);
    if (!asset || !asset->Root()) {
        if (std::find(missingEffects_.begin(), missingEffects_.end(), obj) == missingEffects_.end()) {
            missingEffects_.push_back(obj);
            Vantor::LogError("ResourceManager: no effect template \"" + path + "\"; the effect is not shown");
        }
        return nullptr;
    }
    SceneObject* clone = Engine::Current()->GetScene().Instantiate(*asset, parent);
    if (!clone) return nullptr;
    if (!parent) {
        clone->GetTransform().SetPosition(pos);
        clone->GetTransform().SetRotation(rot);
    }
    for (ParticleSystem* ps : clone->GetComponentsInChildren<ParticleSystem>()) ps->Restart(false);
    if (time > 0) Destroy(clone, time);
    return clone;
}

// Waits at least one physics step even if the request is done at once, so act runs later than the
// call. act is called unchecked here, so it must not be empty; both wrappers pass a lambda that
// tests the caller's function.
Task ResourceManager::LoadClone(std::string path, Ref<Transform> parent, std::function<void(SceneObject*)> act) {
    auto request = Engine::Current()->GetResources().LoadAsync<Template>(path);
    while (!request->IsDone()) co_await WaitForFixedUpdate();
    std::shared_ptr<Template> asset = request->asset;
    co_await WaitForFixedUpdate();
    SceneObject* clone = nullptr;
    if (asset && asset->Root()) clone = Engine::Current()->GetScene().Instantiate(*asset, parent.Get());
    act(clone);
}

Task ResourceManager::LoadParticle(std::string path, std::function<void(SceneObject*)> act, Transform* parent) {
    // Capturing act by reference works because it lives in this coroutine's frame, which stays
    // suspended until LoadClone finishes.
    co_await LoadClone(std::move(path), Ref<Transform>(parent), [&act](SceneObject* o) {
        if (act) act(o);
    });
}

Task ResourceManager::LoadWeapons(std::string weaponId, std::function<void(SceneObject*)> act, Transform* parent) {
    co_await LoadClone("Prefabs/Weapons/" + weaponId, Ref<Transform>(parent), [&act](SceneObject* o) {
        if (act) act(o);
    });
}
