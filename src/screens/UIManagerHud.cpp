// UIManager's HUD operations: the magazine row, the hit overlays and the tutorial.
#include "screens/UIManager.h"

#include "combat/Player.h"
#include "combat/RunState.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "flow/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "screens/UIBullet.h"
#include "screens/UIGameplay.h"
#include "screens/UIVFX.h"

using namespace platform;

namespace {
// Hit overlays: 0..2 for a gun (drawn at random), 3 melee, 4 throwable, 5 a head hit.
constexpr int GUN_OVERLAYS = 3;
// The overlay numbers are handed to SpawnVFX as they are, so they must keep matching its list.
constexpr int MELEE_OVERLAY = 3;
constexpr int THROWABLE_OVERLAY = 4;
constexpr int HEAD_OVERLAY = 5;
constexpr float RELOAD_STEP_SECONDS = 0.03f;  // between two icons of the refill walk
constexpr float RELOAD_RETRY_SECONDS = 1.0f;  // while the HUD is hidden
constexpr float TUTORIAL_SECONDS = 1.0f;      // real time from the tap to the tutorial's end
constexpr float TUTORIAL_TIME_SCALE = 0.6f;
}  // namespace

// Without a GameManager nothing could equip the new weapon, so the method returns before the old
// one is touched.
void UIManager::ChangeWeapon(const std::string& weaponId) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    RunState* run = RunState::Instance();
    if (Player* p = run ? run->player.Get() : nullptr) {
        // The pieces have their own scene objects, so each is destroyed before the object that
        // holds the set.
        if (Weapons* w = p->weapons.Get()) {
            for (auto& piece : w->weapons)
                if (piece) Destroy(&piece->GetSceneObject());
            Destroy(&w->GetSceneObject());
        }
        // Emptied before UseWeapon runs, so that the old set can no longer be reached through the
        // player.
        p->weapons.Reset();
    }
    gm->UseWeapon(weaponId);
}

void UIManager::ShootBulletUI(int ammoLeft) {
    if (::UIGameplay* hud = uiGameplay.Get()) hud->UIShootBullet(ammoLeft);
}

void UIManager::ReloadUI(int totalAmmo) { StartTask(ReloadBulletTask(totalAmmo)); }

void UIManager::UIReloadBullet(int totalBullet) { StartTask(ReloadBulletTask(totalBullet)); }

// Sets the row to totalBullet rounds, then plays the refill animation icon by icon. With 6 icons
// the last one starts after five steps, about 0.15 seconds behind the first.
Task UIManager::ReloadBulletTask(int totalBullet) {
    SceneObject* hudObj = UIGameplay.Get();
    if (!hudObj || !hudObj->ActiveInHierarchy()) {
        // The refill waits, one check a second, until the HUD is up.
        co_await WaitForSeconds(RELOAD_RETRY_SECONDS);
        // Each retry is a new task and this one ends. The chain stops once the HUD object no
        // longer exists, so it cannot go on for a screen that is gone.
        if (UIGameplay.Get()) StartTask(ReloadBulletTask(totalBullet));
        co_return;
    }
    ::UIGameplay* hud = uiGameplay.Get();
    if (!hud) co_return;
    hud->ShowRounds(totalBullet);
    const size_t count = hud->bulletHolder.size();
    for (size_t i = 0; i < count; ++i) {
        // The HUD may be destroyed or its row shortened during the wait, so both are looked up
        // again before each icon; the count taken at the start is not enough.
        hud = uiGameplay.Get();
        if (!hud || i >= hud->bulletHolder.size()) co_return;
        if (UIBullet* b = hud->bulletHolder[i].Get())
            if (Animator* a = b->bulletFillAnim.Get(); a && a->GetSceneObject().ActiveInHierarchy())
                a->Play("Reload", -1, 0);
        co_await WaitForSeconds(RELOAD_STEP_SECONDS);
    }
}

// The wish is recorded even without a HUD. The round count is refreshed after the row has changed,
// and also when there is no row.
void UIManager::SetBulletParent(bool active) {
    bulletParentShown = active;
    if (::UIGameplay* hud = uiGameplay.Get()) {
        if (Transform* row = hud->bulletParent.Get()) row->GetSceneObject().SetActive(active);
        hud->RefreshRoundCount();
    }
}

// A head hit takes its overlay whatever the weapon; otherwise the skin in use decides.
void UIManager::UIEffect(bool isHead) {
    int spawn = -1;
    const SKIN skin = UseSkin();
    if (isHead)
        spawn = HEAD_OVERLAY;
    else if (skin == SKIN::Melee)
        spawn = MELEE_OVERLAY;
    else if (skin == SKIN::Throwable)
        spawn = THROWABLE_OVERLAY;
    else if (skin == SKIN::Gun)
        spawn = Engine::Current()->GetRandom().Range(0, GUN_OVERLAYS - 1);
    // A skin with no overlay draws nothing, and hitEffect keeps the value of the last hit that had
    // one.
    if (spawn < 0) return;
    hitEffect = spawn;
    if (::UIVFX* vfx = uiVFX.Get()) vfx->SpawnVFX(spawn);
}

// Update starts this on the tap. The wait is in real time, so the time scale in force cannot
// stretch or stop it. Only after it is the hint hidden, the tutorial disarmed, and the game
// released at 0.6 speed.
Task UIManager::WaitTutorial() {
    co_await WaitForSecondsRealtime(TUTORIAL_SECONDS);
    Show(UITutorial.Get(), false);
    isTutorial = false;
    Time::SetTimeScale(TUTORIAL_TIME_SCALE);
    SetIsPaused(false);
}
