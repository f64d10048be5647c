#include "content/ResourceManager.h"

#include "combat/LookAt.h"
#include "combat/MainCamera.h"
#include "combat/Player.h"
#include "combat/Weapons.h"
#include "core/GameManager.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "screens/UIManager.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"
#include "shop/SkinSO.h"

using namespace platform;

void ResourceManager::Fields(FieldSink& f) { f("aimTargetPrefab", &ResourceManager::aimTargetPrefab); }

void ResourceManager::Awake() { Instance = this; }

void ResourceManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

Task ResourceManager::Preload() {
    for (auto& entry : Engine::Current()->GetResources().LoadAll<SkinSO>(SKIN_PATH)) skin.push_back(entry);
    co_await WaitForFixedUpdate();
    auto crate = Engine::Current()->GetResources().Load<Template>("Prefabs/Airdrop/Airdrop");
    SceneObject* clone = crate ? Instantiate(crate) : nullptr;
    if (!clone) {
        Vantor::LogError("ResourceManager: the airdrop crate \"Prefabs/Airdrop/Airdrop\" is missing");
        co_return;
    }
    airDrop = Ref<SceneObject>(clone);
    animAirDrop = Ref<Animator>(clone->GetComponentInChildren<Animator>(true));
    clone->SetActive(false);
}

void ResourceManager::ChangeOutfit(const std::string& outfitName, bool inGame) {
    GameManager* gm = GameManager::Instance();
    if (!playerGO && gm && gm->player)
        playerGO = Ref<SceneObject>(&gm->player->GetTransform().Root()->GetSceneObject());
    if (gm && gm->player)
        if (Weapons* w = gm->player->weapons.Get()) Destroy(&w->GetSceneObject());
    if (SceneObject* old = playerGO.Get()) Destroy(old);
    playerGO.Reset();

    auto outfit = Engine::Current()->GetResources().Load<Template>("Prefabs/Player/" + outfitName);
    SceneObject* clone = outfit ? Instantiate(outfit) : nullptr;
    if (!clone) {
        // The old character is gone already; without a template there is no character.
        Vantor::LogError("ChangeOutfit: no outfit template \"Prefabs/Player/" + outfitName + "\"");
        if (gm) gm->player.Reset();
        return;
    }
    playerGO = Ref<SceneObject>(clone);
    Player* p = clone->GetComponent<Player>();
    if (gm) gm->player = Ref<Player>(p);
    if (Camera* cam = Camera::Main())
        if (auto* follow = cam->GetComponent<MainCamera>()) follow->SetTarget(&clone->GetTransform());
    if (p) p->aimTargetPrefab = aimTargetPrefab ? aimTargetPrefab : p->aimTargetPrefab;
    if (gm && gm->commanders && !inGame)
        if (Commander* stand = gm->commanders->agentStand.Get()) clone->GetTransform().SetPosition(stand->GetTransform().Position());
    UIManager* ui = UIManager::Instance;
    if (ui && ui->UIShop && ui->UIShop->ActiveInHierarchy()) StartTask(WaitTask());
}

Task ResourceManager::WaitTask() {
    co_await WaitForSeconds(0.01f);
    SceneObject* go = playerGO.Get();
    if (!go) co_return;
    if (Player* p = go->GetComponent<Player>())
        if (LookAt* look = p->lookAt.Get()) look->SetEnabled(false);
    Tweens::Rotate(&go->GetTransform(), Vec3(0, 160, 0), 0);
}

void ResourceManager::StartParticle(const std::string& obj, Vec3 pos, Quat rot) { StartParticle(obj, pos, rot, 1.0f); }

void ResourceManager::StartParticle(const std::string& obj, Vec3 pos, Quat rot, float time) {
    StartTask(ParticleTask(obj, pos, rot, time));
}

Task ResourceManager::ParticleTask(std::string obj, Vec3 pos, Quat rot, float time) {
    co_await WaitForFixedUpdate();
    Ref<SceneObject> effect;
    co_await LoadParticle(PARTICLE_PATH + obj, [&effect](SceneObject* o) { effect = Ref<SceneObject>(o); }, nullptr);
    co_await WaitForFixedUpdate();
    if (SceneObject* e = effect.Get()) {
        e->GetTransform().SetPosition(pos);
        e->GetTransform().SetRotation(rot);
    }
    co_await WaitForFixedUpdate();
    co_await WaitForSeconds(time);
    if (SceneObject* e = effect.Get()) Destroy(e);
}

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
    co_await LoadClone(std::move(path), Ref<Transform>(parent), [&act](SceneObject* o) {
        if (act) act(o);
    });
}

Task ResourceManager::LoadWeapons(std::string weaponId, std::function<void(Weapons*)> act, Transform* parent) {
    co_await LoadClone("Prefabs/Weapons/" + weaponId, Ref<Transform>(parent), [&act](SceneObject* o) {
        if (act) act(o ? o->GetComponent<Weapons>() : nullptr);
    });
}
