// UIManager's answers to the hub's news from the layers below.
#include "screens/UIManager.h"

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "screens/UIGameplay.h"
#include "screens/UILevel.h"
#include "screens/UIVFX.h"

using namespace platform;

void UIManager::Subscribe() {
    CallbackManager* hub = CallbackManager::Instance();
    if (!hub) return;
    hub->OnHitEffect.Subscribe(this, &UIManager::UIEffect);
    hub->OnEnemyKilled.Subscribe(this, &UIManager::OnEnemyKilled);
    hub->OnEnemyBlasted.Subscribe(this, &UIManager::OnEnemyBlasted);
    hub->OnReload.Subscribe(this, &UIManager::OnReload);
    hub->OnShot.Subscribe(this, &UIManager::OnShot);
    hub->OnLaserOnEnemy.Subscribe(this, &UIManager::OnLaserOnEnemy);
    hub->OnAimEnded.Subscribe(this, &UIManager::OnAimEnded);
    hub->OnPlayerStarted.Subscribe(this, &UIManager::OnPlayerStarted);
    hub->OnStageLoading.Subscribe(this, &UIManager::OnStageLoading);
    hub->OnStageLoaded.Subscribe(this, &UIManager::OnStageLoaded);
    hub->OnGameWon.Subscribe(this, &UIManager::WinGame);
    hub->OnGameLost.Subscribe(this, &UIManager::LoseGame);
    hub->OnInGameShop.Subscribe(this, &UIManager::OnInGameShop);
    hub->OnOfferDue.Subscribe(this, &UIManager::OnOfferDue);
    hub->OnStageAborted.Subscribe(this, &UIManager::OnStageAborted);
    hub->OnPreload.Subscribe(this, &UIManager::OnPreload);
    hub->OnServicesReady.Subscribe(this, &UIManager::UIInit);
    hub->OnLoadingComplete.Subscribe(this, &UIManager::LoadingComplete);
}

namespace {
// World units from the runner beyond which a fallen enemy is small on screen and gets a mark.
constexpr float FAR_KILL_DISTANCE = 12.0f;
constexpr float MARK_HEIGHT = 1.0f;  // world units above the enemy's feet: its middle
}  // namespace

void UIManager::OnEnemyKilled(Enemy* enemy) {
    tempKill += 1;
    if (enemy) tempCash = SaturatingAdd(tempCash, enemy->gem);
    if (::UIGameplay* hud = uiGameplay.Get()) hud->ShowKills(tempKill);
    RunState* run = RunState::Instance();
    const Player* p = run ? run->player.Get() : nullptr;
    if (enemy && p) {
        const Vec3 at = enemy->GetTransform().Position();
        if (glm::length(at - p->GetTransform().Position()) >= FAR_KILL_DISTANCE)
            if (::UIVFX* vfx = uiVFX.Get()) vfx->MarkKill(at + Vec3(0, MARK_HEIGHT, 0));
    }
}

void UIManager::OnEnemyBlasted(Enemy* enemy) {
    if (enemy) tempCash = SaturatingAdd(tempCash, enemy->gem);
}

void UIManager::OnReload(int rounds) {
    roundsShown = rounds;
    StartTask(ReloadBulletTask(rounds));
}

void UIManager::OnShot(int ammoBefore) { ShootBulletUI(ammoBefore); }

void UIManager::OnLaserOnEnemy() {
    if (!isTutorial || Level() != 1) return;
    Show(UITutorial.Get(), true);
}

// The hint asks for a tap that only an open window takes: it goes with its window (the
// tutorial stays armed for the next one).
void UIManager::OnAimEnded() { Show(UITutorial.Get(), false); }

void UIManager::OnPlayerStarted(Player* /*player*/) { ChangeWeapon(EquippedWeapon()); }

void UIManager::OnStageLoading(int level) {
    levelSelected = level;
    ResetGameplay();
    if (::UILevel* label = uiLevel.Get()) label->SetTextCurrent("Enter", level);
}

void UIManager::OnStageLoaded(int /*level*/) {
    if (Level() == 1) isTutorial = true;
}

void UIManager::OnInGameShop() {
    SetBulletParent(false);
    SetPause(false);
    SetUIInGameShop();
}

void UIManager::OnOfferDue() {
    SceneObject* offer = UIInGameShop.Get();
    if (!offer) {
        // The offer ends the stage when the player is done with it; without an offer screen the
        // stage would never end, so it ends here.
        Vantor::LogWarning("InGameShop: no offer screen; finishing the stage");
        if (GameManager* gm = GameManager::Instance()) gm->FinishGame();
        return;
    }
    offer->SetActive(true);
    SetShop();
}

void UIManager::OnStageAborted(const std::string& reason) {
    Vantor::LogError("The stage ended without a result: " + reason);
    const bool wasPlaying = currState == UISTATE::GAMEPLAY || currState == UISTATE::PAUSE;
    if (currState != UISTATE::LOADING) SetUIState(UISTATE::MAINMENU);
    if (wasPlaying) LoadGame();
}
