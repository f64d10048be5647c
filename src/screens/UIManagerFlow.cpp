// UIManager's game flow: a stage's load, start, win and lose, the offer's camera poses and the
// stage select's layout.
#include "screens/UIManager.h"

#include <algorithm>

#include "combat/Bullet.h"
#include "combat/LookAt.h"
#include "combat/MainCamera.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "flow/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "screens/StageButton.h"
#include "screens/StageOrganizer.h"
#include "screens/UIGameplay.h"
#include "screens/UILevel.h"
#include "scripting/Commanders.h"

using namespace platform;

// In LOADING the stage is loaded without entering the menu, so a load asked for then leaves the
// loading state in place. From any other state MAINMENU is entered first and the stage is loaded
// behind it.
void UIManager::LoadGame() {
    if (currState != UISTATE::LOADING) SetUIState(UISTATE::MAINMENU);
    if (GameManager* gm = GameManager::Instance()) gm->LoadStage(isTesting ? stageTesting : Level());
}

// The menu leaves over TRANSITION_SECONDS, but everything below the branch happens at once: the
// run is already playing while the state is still the old one. That is why UITransitionTask looks
// for a win or a loss before it enters GAMEPLAY. Both branches leave the state alone while
// UIRaycast is up, and the run is started all the same.
void UIManager::StartGame() {
    SceneObject* menu = UIMainMenu.Get();
    if (menu)
        UITransition(menu->GetComponent<Animator>(), "Exit", menu, UISTATE::GAMEPLAY, TRANSITION_SECONDS);
    else if (!TransitionRunning())
        SetUIState(UISTATE::GAMEPLAY);
    SetIsGameplay(true);
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (p && p->animator) p->animator->SetBool("IsIdle", false);
    if (run) run->isPlaying = true;
    if (p) p->StartGame();
    SendAnalytic("Start", "Level", Level());
    SendAnalytic("Progression:start", "Level", Level());
}

// isWin is set before the state changes, so whoever answers OnStateEntered for WIN already reads
// it as true. It stays set until FadeTransitionTask clears it.
void UIManager::WinGame() {
    isWin = true;
    SetUIState(UISTATE::WIN);
    SetLevelExit();
    SendAnalytic("Win", "Level", Level());
    SendAnalytic("Progression:complete", "Level", Level());
}

// Gameplay is switched off before LOSE is entered, so listeners of OnStateEntered no longer see a
// running stage.
void UIManager::LoseGame() {
    SetIsGameplay(false);
    SetUIState(UISTATE::LOSE);
    SetLevelExit();
    SendAnalytic("Lose", "Level", Level());
    SendAnalytic("Progression:fail", "Level", Level());
}

// Called from OnStageLoading, so the cash and kills that OnEnemyKilled and OnEnemyBlasted add up
// start from zero for each stage.
void UIManager::ResetGameplay() {
    tempCash = 0;
    tempKill = 0;
    if (::UIGameplay* hud = uiGameplay.Get()) hud->ShowKills(0);
    if (RunState* run = RunState::Instance()) {
        // A bullet may have gone by itself, so each entry is checked before its scene object is
        // destroyed. The list is cleared afterwards, or the next stage would begin with dead
        // entries.
        for (auto& b : run->bulletHolder)
            if (Bullet* bullet = b.Get()) Destroy(&bullet->GetSceneObject());
        run->bulletHolder.clear();
    }
    GameManager* gm = GameManager::Instance();
    Commanders* root = gm ? gm->commanders.Get() : nullptr;
    // The main camera gets the profile held by the commanders again. If the profile, the camera or
    // its volume is missing, whatever is set now stays.
    if (root && root->postProcessProfile)
        if (Camera* cam = Camera::Main())
            if (auto* volume = cam->GetComponent<PostProcessVolume>()) volume->SetProfile(root->postProcessProfile);
}

void UIManager::SetLevelEnter() {
    if (::UILevel* level = uiLevel.Get()) level->SetText("Enter");
}

void UIManager::SetLevelExit() {
    if (::UILevel* level = uiLevel.Get()) level->SetText("Exit");
}

// Nothing is paused here: the value shows or hides the HUD's pause button.
void UIManager::SetPause(bool value) {
    pauseButtonShown = value;
    if (::UIGameplay* hud = uiGameplay.Get())
        if (Button* b = hud->pause.Get()) b->GetSceneObject().SetActive(value);
}

void UIManager::SetUIInGameShop() {
    // The offer's own reset comes with its controller; its screen is only shown and hidden here.
}

// The character turns to a yaw of 160 degrees and the camera glides to the shop view. LookAt and
// the follow camera are switched off first, since they would work against the tweens; they stay
// off until SetMain's move has finished.
void UIManager::SetShop() {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (p) {
        Tweens::Kill(&p->GetTransform());
        Tweens::Rotate(&p->GetTransform(), Vec3(0, 160, 0), 0.5f);
        if (LookAt* look = p->lookAt.Get()) look->SetEnabled(false);
    }
    if (MainCamera* follow = mainCamera.Get()) follow->SetEnabled(false);
    Camera* cam = Camera::Main();
    if (!cam) return;
    Transform& ct = cam->GetTransform();
    Tweens::Kill(&ct);
    // The pose is read after the old tweens are killed and before the new ones start. SetMain
    // returns to exactly this pose, so the camera has to be in the running view when SetShop is
    // called.
    camPos = ct.Position();
    camAngles = ct.EulerAngles();
    // Placed from the character, not from where the running view happens to put the camera.
    const Vec3 anchor = p ? p->GetTransform().Position() : camPos - Vec3(3, 5, -55);
    // With the character at (10, 0, 0) and the default offset the camera goes to (12.1, 3.2,
    // -20.5). Without a character the anchor is worked back from the camera: (13, 5, -55) less (3,
    // 5, -55) gives the same (10, 0, 0).
    Tweens::Move(&ct, anchor + shopCameraOffset, 0.5f);
    Tweens::Rotate(&ct, shopCameraAngles, 0.3f);
}

void UIManager::SetMain() {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (p) {
        Tweens::Kill(&p->GetTransform());
        Tweens::Rotate(&p->GetTransform(), Vec3(0, 90, 0), 0.5f);
    }
    Camera* cam = Camera::Main();
    if (!cam) return;
    Transform& ct = cam->GetTransform();
    Tweens::Kill(&ct);
    // Back to the running view's own angle (the scene's), which the follow camera never changes.
    Tweens::Rotate(&ct, camAngles, 0.5f);
    // The callback runs half a second later, when either object may be gone, so it holds Refs and
    // checks them instead of keeping raw pointers.
    Ref<MainCamera> follow = mainCamera;
    Ref<Player> character(p);
    // The follow camera and LookAt come back only when the move is complete; enabled earlier, they
    // would pull against it.
    Tweens::Move(&ct, camPos, 0.5f).OnComplete([follow, character] {
        if (MainCamera* f = follow.Get()) f->SetEnabled(true);
        if (Player* c = character.Get())
            if (LookAt* look = c->lookAt.Get()) look->SetEnabled(true);
    });
}

// Walks levelList and stageBtn side by side with levelStage as the shared index. At level 3 the
// entries 0, 1 and 2 are unlocked, and the button at index 2 is marked as selected.
void UIManager::StageSelectLayout() {
    StageOrganizer* organizer = stageOrganizer.Get();
    if (!organizer) return;
    levelStage = 0;
    // A level past the last stage selects the last one: level 23 gives 20.
    levelSelected = std::min(Level(), TOTAL_STAGE);
    for (::Level& entry : organizer->levelList) {
        StageButton* b = levelStage < static_cast<int>(stageBtn.size()) ? stageBtn[levelStage].Get() : nullptr;
        if (b) {
            // Entries are only ever unlocked here, never locked again, and an entry without a
            // button keeps the flag it had.
            if (levelStage < levelSelected) {
                entry.isUnlock = true;
                if (SceneObject* lock = b->locked.Get()) lock->SetActive(false);
                b->Tint(0);
            }
            if (Button* button = b->unlocked.Get()) button->SetInteractable(entry.isUnlock);
            b->EnableStageButton();
        }
        ++levelStage;
    }
    // levelSelected counts from 1 and the buttons from 0. A level of 0, or one beyond the buttons,
    // marks none.
    if (levelSelected >= 1 && levelSelected <= static_cast<int>(stageBtn.size()))
        if (StageButton* b = stageBtn[levelSelected - 1].Get()) {
            if (SceneObject* panel = b->selectPanel.Get()) panel->SetActive(true);
            // This has to follow the loop, which gave the same button Tint(0).
            b->Tint(1);
        }
}
