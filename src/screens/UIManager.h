#pragma once
// The screen layer's front: the operations and fields the rest of the game names, forwarding
// the work to the units beside it. The screen table and its director create the screens at
// start-up and switch them on every state change; the progress properties, the stage's
// counters and what the screens may ask of this controller are ScreenFlow's; the transitions,
// the flow, the HUD, the back key and the hub's news each have their own source file.
//
// The advertising banner, the cross-promotion video and analytics belong to the services;
// what was asked is also recorded (bannerShown, cpVideoShown, analytics) for the report when
// there is no SDK controller, and for tests. Going to the background flushes the pending save.
#include <functional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/SceneSingleton.h"
#include "platform/loop/Task.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "screens/ScreenDirector.h"
#include "screens/ScreenFlow.h"
#include "screens/UISTATE.h"
#include "services/RecentLog.h"

namespace platform {
class Animator;
class FieldSink;
class SceneObject;
class Transform;
}  // namespace platform

class MainCamera;
class Enemy;
class Player;
class UILoading;
class UIGameplay;
class UITransition;
class UIPause;
class UIWin;
class UILeaveConfirm;
class UILose;
class UICash;
class UILevel;
class UIVFX;
class UIFade;
class UIStageSelect;
class StageButton;
class StageOrganizer;

class UIManager : public platform::Component, public ScreenFlow {
public:
    static constexpr const char* UI_PATH = "Prefabs/UI/";
    static constexpr int TOTAL_STAGE = 20;
    static constexpr float FADE_SECONDS = 0.3f;  // each half of the fade, scaled time

    // The start scene's screen controller, or nullptr when the scene has none.
    static UIManager* Instance() { return EngineService<UIManager>::Get(); }

    // Controllers of the screens, taken from each screen as it is created (none when a template
    // is missing; every use checks). The screen table names which field each screen fills.
    platform::Ref<::UILoading> uiLoading;
    platform::Ref<::UIGameplay> uiGameplay;
    platform::Ref<::UITransition> uiTransition;
    platform::Ref<::UIPause> uiPause;
    platform::Ref<::UIWin> uiWin;
    platform::Ref<::UILeaveConfirm> uiLeaveConfirm;
    platform::Ref<::UILose> uiLose;
    platform::Ref<::UICash> uiCash;
    platform::Ref<::UILevel> uiLevel;
    platform::Ref<::UIVFX> uiVFX;
    platform::Ref<::UIFade> uiFade;
    platform::Ref<::UIStageSelect> uiStageSelect;
    // The screens themselves. The main menu, settings, shop and in-stage offer have their
    // controllers in the shop layer, above this one; they are known here as objects.
    platform::Ref<platform::SceneObject> UIMainMenu, UISetting, UIStageSelect, UITutorial, UIGameplay, UIRaycast,
        transition, UIPause, UIWin, UILeaveConfirm, UILose, UIShop, UICash, UILevel, UIVFX, UIInGameShop, UIFade;

    // Scene settings.
    platform::Ref<platform::Transform> canvas;       // the UI root every screen is created under
    platform::Ref<platform::SceneObject> UILoading;  // the loading screen, part of the start scene
    bool isTesting = false;                          // start on stageTesting instead of the saved level
    int stageTesting = 1;

    // Screen state.
    UISTATE currState = UISTATE::LOADING;  // the state last entered
    platform::Ref<MainCamera> mainCamera;  // the follow camera, found before the first frame

    platform::Vec3 camPos{0.0f};     // camera world position kept by SetShop for SetMain
    platform::Vec3 camAngles{0.0f};  // camera Euler angles (degrees) kept by SetShop for SetMain
    // The shop and offer view (scene settings): the camera's place relative to the character, in
    // world units, and its Euler angles in degrees. The defaults are the view of a camera that
    // follows 55 units away at a field of view of 30 degrees; a scene whose follow camera sits
    // elsewhere gives its own, so the view stays in front of the turned character whatever the
    // running view is.
    platform::Vec3 shopCameraOffset{2.1f, 3.2f, -20.5f};
    platform::Vec3 shopCameraAngles{12, 0, 0};

    platform::Ref<platform::SceneObject> stageBtnObj;  // the stage button created last
    platform::Ref<StageOrganizer> stageOrganizer;

    // What the services would have been asked (see the top of this file).
    bool bannerShown = false;
    bool cpVideoShown = false;
    // Every state entered, in order, with the real time of entry (seconds since start).
    struct StateEntry {
        UISTATE state;
        double realTime;
    };
    RecentLog<StateEntry> stateLog;  // the newest RecentLog capacity
    // What the HUD was last asked, kept also when a HUD screen is missing: the overlay of the
    // last hit effect (-1 none), the rounds of the last refill, the pause button and the
    // magazine row shown or hidden.
    int hitEffect = -1;
    int roundsShown = 0;
    bool pauseButtonShown = true;
    bool bulletParentShown = true;
    // Raised at the end of every SetUIState with the state entered; the screens above this
    // layer (settings, shop) refresh themselves on it.
    Event<UISTATE> OnStateEntered;
    // The back key in SHOP: the shop (a layer above) answers as its back button does; with no
    // shop listening the menu comes straight back.
    Event<> OnShopBackKey;

    static void Fields(platform::FieldSink& f);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool pause) override;
    void OnDestroy() override;

    // State machine and transitions.
    void SetUIState(UISTATE nextState);
    // Plays strAnim on anim, and `duration` real seconds later hides thisObj and enters
    // nextState. Dropped while UIRaycast is up.
    void UITransition(platform::Animator* anim, const std::string& strAnim, platform::SceneObject* thisObj,
                      UISTATE nextState, float duration) override;
    // Fades out, enters nextState, rebuilds the stage of the saved level, fades in. A request
    // while a fade runs is dropped (one rebuild per fade).
    void FadeTransition(UISTATE nextState) override;
    platform::Task FadeTransitionTask(UISTATE nextState);
    // The stage-select curtain: loads `stage` behind it and starts the game.
    void StartTransition(int stage, float delay) override;
    bool TransitionRunning() const;  // UIRaycast is up

    // Flow.
    void LoadGame();
    void StartGame() override;
    void WinGame();
    void LoseGame();
    void ResetGameplay();
    void SetLevelEnter() override;
    void SetLevelExit() override;
    void SetPause(bool value);
    void SetUIInGameShop();
    void SetShop();
    void SetMain();
    void StageSelectLayout();

    // HUD.
    void ChangeWeapon(const std::string& weaponId);
    void ShootBulletUI(int ammoLeft);
    void ReloadUI(int totalAmmo);
    void UIReloadBullet(int totalBullet);
    platform::Task ReloadBulletTask(int totalBullet);
    void SetBulletParent(bool active);
    void UIEffect(bool isHead);
    platform::Task WaitTutorial();

    // Services: the banner goes to the advertising controller, the panel's video to the
    // cross-promotion controller; both are recorded in bannerShown / cpVideoShown as well.
    void HideBanner();
    void ShowBanner();
    void HideCPVideo();
    void ShowCPVideo();

    // What the screens read through ScreenFlow.
    ::UICash* CashDisplay() const override;
    ::UILevel* LevelLabel() const override;
    void ShowInputBlocker() override;
    bool OfferOpen() const override;

    // Shows or hides a screen that may be missing.
    static void Show(platform::SceneObject* screen, bool shown);
    // Plays `state` on the screen's animator while the screen is shown.
    static void PlayOn(platform::SceneObject* screen, const std::string& state);

    // Start-up.
    platform::Task Preload();
    // Loads the template at `path` (asynchronously, polled once a physics step) and clones it
    // under `parent` keeping its local layout; `act` gets the clone, or nullptr (logged with
    // the path) when there is no such template.
    static platform::Task Load(std::string path, std::function<void(platform::SceneObject*)> act,
                               platform::Transform* parent);
    void UIInit();
    void LoadingComplete();

private:
    void Subscribe();
    static bool AdTakesBackKey();
    // `from` is the state the transition was asked for in.
    platform::Task UITransitionTask(platform::Ref<platform::Animator> anim, std::string strAnim,
                                    platform::Ref<platform::SceneObject> thisObj, UISTATE from, UISTATE nextState,
                                    float duration);
    void BackKey();
    void OnEnemyKilled(Enemy* enemy);
    void OnEnemyBlasted(Enemy* enemy);
    void OnReload(int rounds);
    void OnShot(int ammoBefore);
    void OnLaserOnEnemy();
    void OnAimEnded();
    void OnPlayerStarted(Player* player);
    void OnStageLoading(int level);
    void OnStageLoaded(int level);
    void OnInGameShop();
    void OnOfferDue();
    // A stage that could not be built leaves the menu up (PLAY says why); a run that never
    // ended goes back to the menu with the stage rebuilt. Saved progress is untouched.
    void OnStageAborted(const std::string& reason);
    void OnPreload(std::vector<platform::Task>& steps);
    bool fading_ = false;
    ScreenDirector director_{*this};
};
