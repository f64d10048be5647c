#include "flow/OutfitChanger.h"

#include <memory>
#include <set>
#include <vector>

#include "combat/LookAt.h"
#include "combat/MainCamera.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "content/SkinSO.h"
#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "platform/device/Screen.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"

using namespace platform;

void OutfitChanger::ChangeOutfit(const std::string& outfitName, bool inGame, bool facingShop) {
    RunState* run = RunState::Instance();
    GameManager* gm = GameManager::Instance();
    if (!playerGO && run && run->player)
        playerGO = Ref<SceneObject>(&run->player->GetTransform().Root()->GetSceneObject());
    if (run && run->player)
        if (Weapons* w = run->player->weapons.Get()) Destroy(&w->GetSceneObject());
    if (SceneObject* old = playerGO.Get()) Destroy(old);
    playerGO.Reset();

    // An outfit that builds no character would leave none, and no stage could ever start: the
    // default outfit stands in, then any other of the catalogue.
    std::vector<std::string> candidates{outfitName, DEFAULT_OUTFIT};
    if (ResourceManager* rm = ResourceManager::Instance())
        for (const auto& entry : rm->skin)
            if (entry && entry->skinProperty.SkinType() == SKIN::Outfit) candidates.push_back(entry->skinProperty.Id());
    std::shared_ptr<Template> outfit;
    std::string chosen;
    std::set<std::string> tried;
    for (const std::string& id : candidates) {
        if (!tried.insert(id).second) continue;
        auto tpl = Engine::Current()->GetResources().Load<Template>("Prefabs/Player/" + id);
        if (tpl && tpl->Root() && tpl->Root()->GetComponent<Player>()) {
            outfit = tpl;
            chosen = id;
            break;
        }
        Vantor::LogError("ChangeOutfit: \"Prefabs/Player/" + id + "\" " +
                         (tpl ? "has no Player at its root" : "is no template") + "; it builds no character");
    }
    SceneObject* clone = outfit ? Instantiate(outfit) : nullptr;
    if (!clone) {
        // The old character is gone already; without a template there is no character.
        const std::string why = "no outfit template builds a character (asked for \"" + outfitName + "\")";
        Vantor::LogError("ChangeOutfit: " + why);
        Application::Fail(why);
        if (run) run->player.Reset();
        return;
    }
    if (chosen != outfitName) Vantor::LogError("ChangeOutfit: using \"" + chosen + "\" for \"" + outfitName + "\"");
    playerGO = Ref<SceneObject>(clone);
    Player* p = clone->GetComponent<Player>();
    if (run) run->player = Ref<Player>(p);
    if (Camera* cam = Camera::Main())
        if (auto* follow = cam->GetComponent<MainCamera>()) follow->SetTarget(&clone->GetTransform());
    ResourceManager* rm = ResourceManager::Instance();
    if (p && rm && rm->aimTargetPrefab) p->aimTargetPrefab = rm->aimTargetPrefab;
    if (!inGame) {
        Commander* stand = gm && gm->commanders ? gm->commanders->agentStand.Get() : nullptr;
        if (stand)
            clone->GetTransform().SetPosition(stand->GetTransform().Position());
        else if (!gm || !gm->IsLoading())
            StartTask(HideWithoutStageTask());
    }
    if (facingShop) StartTask(WaitTask());
}

Task OutfitChanger::HideWithoutStageTask() {
    // No stage stands and none is coming, so the character must not stand on nothing. It gets
    // its first frame whole first (its ragdoll, placements, weapon request and first animation
    // pass), as every character does; a later load places it, or hides it again when that
    // stage cannot be built.
    co_await NextFrame();
    co_await NextFrame();
    GameManager* gm = GameManager::Instance();
    const bool stageUp = gm && (gm->IsLoading() || (gm->commanders && gm->commanders->agentStand));
    if (SceneObject* go = playerGO.Get(); go && !stageUp) go->SetActive(false);
}

Task OutfitChanger::WaitTask() {
    co_await WaitForSeconds(0.01f);
    SceneObject* go = playerGO.Get();
    if (!go) co_return;
    if (Player* p = go->GetComponent<Player>())
        if (LookAt* look = p->lookAt.Get()) look->SetEnabled(false);
    Tweens::Rotate(&go->GetTransform(), Vec3(0, 160, 0), 0);
}
