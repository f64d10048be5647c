#include "screens/UIManager.h"

#include "platform/sdk/Analytics.h"
#include "services/AdsManager.h"
#include "services/HouseAdsScreen.h"
#include "services/SDKController.h"

#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "combat/LookAt.h"
#include "combat/MainCamera.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "content/SkinSO.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "core/GameState.h"
#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "flow/OutfitChanger.h"
#include "platform/animation/Animator.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/io/Prefs.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/StageButton.h"
#include "screens/StageOrganizer.h"
#include "screens/UIBullet.h"
#include "screens/UICash.h"
#include "screens/UIFade.h"
#include "screens/UIGameplay.h"
#include "screens/UILeaveConfirm.h"
#include "screens/UILevel.h"
#include "screens/UILoading.h"
#include "screens/UILose.h"
#include "screens/UIPause.h"
#include "screens/UIStageSelect.h"
#include "screens/UITransition.h"
#include "screens/UIVFX.h"
#include "screens/UIWin.h"
#include "scripting/Commanders.h"

using namespace platform;

namespace {
// Hit overlays: 0..2 for a gun (drawn at random), 3 melee, 4 throwable, 5 a head hit.
constexpr int GUN_OVERLAYS = 3;
constexpr int MELEE_OVERLAY = 3;
constexpr int THROWABLE_OVERLAY = 4;
constexpr int HEAD_OVERLAY = 5;
constexpr float RELOAD_STEP_SECONDS = 0.03f;  // between two icons of the refill walk
constexpr float RELOAD_RETRY_SECONDS = 1.0f;  // while the HUD is hidden
constexpr float TUTORIAL_SECONDS = 1.0f;      // real time from the tap to the tutorial's end
constexpr float TUTORIAL_TIME_SCALE = 0.6f;

template <class T>
T* ControllerOf(SceneObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace

std::string UIStateName(UISTATE s) {
    const auto i = static_cast<size_t>(s);
    if (i < platform::EnumNames<UISTATE>::names.size()) return platform::EnumNames<UISTATE>::names[i];
    return "UISTATE(" + std::to_string(static_cast<int>(s)) + ")";
}

void UIManager::Fields(FieldSink& f) {
    f("canvas", &UIManager::canvas);
    f("UILoading", &UIManager::UILoading);
    f("isTesting", &UIManager::isTesting);
    f("stageTesting", &UIManager::stageTesting);
    f("shopCameraOffset", &UIManager::shopCameraOffset);
    f("shopCameraAngles", &UIManager::shopCameraAngles);
}

void UIManager::Awake() {
    EngineService<UIManager>::Set(this);
    isTutorial = true;
    stageBtn.assign(TOTAL_STAGE, {});
    stateLog.push_back({currState, Time::RealTime()});
}

void UIManager::Start() {
    if (Camera* cam = Camera::Main()) mainCamera = Ref<MainCamera>(cam->GetComponent<MainCamera>());
    Data() = UserData::Load();
    RepairSavedIds();
    Subscribe();
}

void UIManager::RepairSavedIds() {
    // Ids the catalogue no longer names would leave the character without an outfit or a gun.
    std::vector<std::string> outfits, weapons;
    for (const auto& entry : Engine::Current()->GetResources().LoadAll<SkinSO>(ResourceManager::SKIN_PATH))
        (entry->skinProperty.SkinType() == SKIN::Outfit ? outfits : weapons).push_back(entry->skinProperty.Id());
    UserData& data = Data();
    if (data.RepairIds(outfits, weapons))
        Vantor::LogError("Save record names items the catalogue does not hold; repaired (outfit " +
                         data.equippedOutfit + ", weapon " + data.equippedWeapon + ")");
}

void UIManager::OnDestroy() { EngineService<UIManager>::Clear(this); }

void UIManager::Subscribe() {
    CallbackManager* hub = CallbackManager::Instance();
    if (!hub) return;
    hub->OnHitEffect.Subscribe(this, &UIManager::UIEffect);
    hub->OnEnemyKilled.Subscribe(this, &UIManager::OnEnemyKilled);
    hub->OnEnemyBlasted.Subscribe(this, &UIManager::OnEnemyBlasted);
    hub->OnReload.Subscribe(this, &UIManager::OnReload);
    hub->OnShot.Subscribe(this, &UIManager::OnShot);
    hub->OnLaserOnEnemy.Subscribe(this, &UIManager::OnLaserOnEnemy);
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

// ---- Progress ----

UserData& UIManager::Data() const { return GameState::Instance()->userData; }
bool UIManager::IsGameplay() const { return GameState::Instance()->isGameplay; }
void UIManager::SetIsGameplay(bool v) { GameState::Instance()->isGameplay = v; }
bool UIManager::IsPaused() const { return GameState::Instance()->isPaused; }
void UIManager::SetIsPaused(bool v) { GameState::Instance()->isPaused = v; }
bool UIManager::CantPause() const { return GameState::Instance()->cantPause; }
SKIN UIManager::UseSkin() const { return GameState::Instance()->useSkin; }
void UIManager::SetUseSkin(SKIN value) { GameState::Instance()->useSkin = value; }

void UIManager::SetLevel(int value) {
    UserData& data = Data();
    data.level = UserData::ClampLevel(value);
    if (data.level >= latestLevel) data.latestLevel = data.level;
    data.Save();
}

void UIManager::SetCash(int value) {
    Data().cash = UserData::ClampCash(value);
    Data().Save();
}

void UIManager::SetCollectedSkin(std::vector<std::string> value) {
    Data().collectedSkin = std::move(value);
    Data().Save();
}

void UIManager::SetEquippedOutfit(const std::string& value) {
    Data().equippedOutfit = value;
    Data().Save();
}

void UIManager::SetEquippedWeapon(const std::string& value) {
    Data().equippedWeapon = value;
    Data().Save();
}

// The panel is the SDK controller's; a scene without one (screen tests) only records the wish.
void UIManager::HideCPVideo() {
    cpVideoShown = false;
    if (SDKController* sdk = SDKController::Existing()) sdk->HideCPVideo();
}

void UIManager::ShowCPVideo() {
    cpVideoShown = true;
    if (SDKController* sdk = SDKController::Existing()) sdk->ShowCPVideo();
}

void UIManager::SendAnalytic(const std::string& name, const std::string& parameter, int value) {
    analytics.push_back({name, parameter, value});
    SDKController* sdk = SDKController::Instance();
    if (!sdk) return;
    // Progression events go to the progression service; the rest are plain events.
    static const std::pair<const char*, platform::ProgressionStatus> progression[] = {
        {"Progression:start", platform::ProgressionStatus::Start},
        {"Progression:complete", platform::ProgressionStatus::Complete},
        {"Progression:fail", platform::ProgressionStatus::Fail}};
    for (const auto& [event, status] : progression)
        if (name == event) {
            // One progression named "Level", scored by the level number.
            sdk->SendProgressionEvent(status, "Level", value);
            return;
        }
    sdk->SendAnalytic(name, parameter, platform::AnalyticsValue(value));
}

void UIManager::SendAnalyticFlag(const std::string& name, const std::string& parameter, bool value) {
    analytics.push_back({name, parameter, value ? 1 : 0});
    if (SDKController* sdk = SDKController::Instance())
        sdk->SendAnalytic(name, parameter, platform::AnalyticsValue(value));
}

// A full-screen house ad over the screens keeps the back key for itself.
static bool AdTakesBackKey() {
    SDKController* sdk = SDKController::Instance();
    AdsManager* ads = sdk ? sdk->adsManager.Get() : nullptr;
    HouseAdsScreen* screen = ads ? ads->houseAdsScreen.Get() : nullptr;
    return screen && screen->TakesBackKey();
}

void UIManager::HideBanner() {
    bannerShown = false;
    if (SDKController* sdk = SDKController::Instance())
        if (AdsManager* ads = sdk->adsManager.Get()) ads->HideBanner();
}

void UIManager::ShowBanner() {
    bannerShown = true;
    if (SDKController* sdk = SDKController::Instance())
        if (AdsManager* ads = sdk->adsManager.Get()) ads->ShowBanner();
}

// ---- State machine ----

void UIManager::Show(SceneObject* screen, bool shown) {
    if (screen) screen->SetActive(shown);
}

void UIManager::PlayOn(SceneObject* screen, const std::string& state) {
    Animator* a = screen ? screen->GetComponent<Animator>() : nullptr;
    if (a && screen->ActiveInHierarchy()) a->Play(state, -1, 0);
}

void UIManager::SetUIState(UISTATE nextState) {
    GameState* gs = GameState::Instance();
    HideBanner();
    HideCPVideo();
    gs->isGameplay = false;
    if (::UICash* cash = uiCash.Get()) cash->SetCashText();
    for (SceneObject* s : {UIMainMenu.Get(), UITutorial.Get(), UIGameplay.Get(), UILeaveConfirm.Get(), UIPause.Get(),
                           UISetting.Get(), UIShop.Get()})
        Show(s, false);
    gs->cantPause = false;
    stateLog.push_back({nextState, Time::RealTime()});

    switch (nextState) {
        case UISTATE::LOADING: break;
        case UISTATE::MAINMENU:
            ShowCPVideo();
            ShowBanner();
            Show(UICash.Get(), true);
            PlayOn(UICash.Get(), "Enter");
            Show(UILevel.Get(), true);
            if (::UILevel* level = uiLevel.Get()) level->SetText("Enter");
            Show(UIMainMenu.Get(), true);
            Show(UIWin.Get(), false);
            Show(UILose.Get(), false);
            break;
        case UISTATE::GAMEPLAY:
            gs->isGameplay = true;
            Show(UICash.Get(), true);
            Show(UIGameplay.Get(), true);
            if (currState == UISTATE::PAUSE)
                PlayOn(UICash.Get(), "Enter");
            else if (::UIGameplay* hud = uiGameplay.Get())
                hud->ResetUIGameplay();
            Show(UILevel.Get(), true);
            if (isWin) SetUIState(UISTATE::WIN);
            break;
        case UISTATE::WIN:
            Show(UILevel.Get(), false);
            ShowBanner();
            SetLevel(SaturatingAdd(Level(), 1));
            Show(UICash.Get(), true);
            Show(UIWin.Get(), true);
            if (::UIWin* win = uiWin.Get()) win->ResetUIWin();
            Show(UIPause.Get(), false);
            Show(UIInGameShop.Get(), false);
            break;
        case UISTATE::LOSE:
            Show(UILevel.Get(), false);
            ShowBanner();
            Show(UICash.Get(), true);
            Show(UILose.Get(), true);
            if (::UILose* lose = uiLose.Get()) lose->ResetUILose();
            Show(UIPause.Get(), false);
            break;
        case UISTATE::LEAVECONFIRM:
            Show(UICash.Get(), false);
            Show(UILevel.Get(), false);
            ShowBanner();
            Show(UILeaveConfirm.Get(), true);
            break;
        case UISTATE::SHOP:
            Show(UICash.Get(), true);
            Show(UIShop.Get(), true);
            break;
        case UISTATE::PAUSE:
            Show(UICash.Get(), false);
            ShowBanner();
            Show(UIPause.Get(), true);
            break;
        case UISTATE::SETTING:
            Show(UICash.Get(), false);
            ShowBanner();
            Show(UISetting.Get(), true);
            break;
        case UISTATE::STAGESELECT:
            Show(UILevel.Get(), false);
            StageSelectLayout();
            Show(UIStageSelect.Get(), true);
            break;
        default: break;
    }
    currState = nextState;
    // The shop and the settings (a layer above) refresh themselves on this.
    OnStateEntered.Raise(nextState);
}

bool UIManager::TransitionRunning() const {
    SceneObject* blocker = UIRaycast.Get();
    return blocker && blocker->ActiveSelf();
}

void UIManager::UITransition(Animator* anim, const std::string& strAnim, SceneObject* thisObj, UISTATE nextState,
                             float duration) {
    if (TransitionRunning()) return;
    Show(UIRaycast.Get(), true);
    StartTask(
        UITransitionTask(Ref<Animator>(anim), strAnim, Ref<SceneObject>(thisObj), currState, nextState, duration));
}

Task UIManager::UITransitionTask(Ref<Animator> anim, std::string strAnim, Ref<SceneObject> thisObj, UISTATE from,
                                 UISTATE nextState, float duration) {
    if (Animator* a = anim.Get(); a && a->GetSceneObject().ActiveInHierarchy()) a->Play(strAnim, -1, 0);
    co_await WaitForSecondsRealtime(duration);
    Show(thisObj.Get(), false);
    // The stage runs on during the exit animation (the resume, the start): when it was won or lost
    // meanwhile, its end screen stays and the stage is not entered again.
    const bool endedMeanwhile = currState != from && (currState == UISTATE::WIN || currState == UISTATE::LOSE);
    if (!endedMeanwhile) SetUIState(nextState);
    Show(UIRaycast.Get(), false);
}

void UIManager::FadeTransition(UISTATE nextState) {
    if (fading_) return;
    StartTask(FadeTransitionTask(nextState));
}

Task UIManager::FadeTransitionTask(UISTATE nextState) {
    fading_ = true;
    isWin = false;
    Show(UIRaycast.Get(), true);
    if (::UIFade* f = uiFade.Get()) f->PlayFade("Enter");
    co_await WaitForSeconds(FADE_SECONDS);
    SetUIState(nextState);
    if (GameManager* gm = GameManager::Instance()) co_await gm->LoadStageTask(Level());
    Tweens::KillAll(false);
    co_await WaitForFixedUpdate();
    if (::UIFade* f = uiFade.Get()) f->PlayFade("Exit");
    co_await WaitForSeconds(FADE_SECONDS);
    if (::UIFade* f = uiFade.Get()) f->InactiveObj();
    Show(UIRaycast.Get(), false);
    fading_ = false;
}

void UIManager::StartTransition(int stage, float delay) {
    ::UITransition* curtain = uiTransition.Get();
    if (!curtain) {
        // Without the curtain the stage still loads; the game starts once it stands.
        Vantor::LogError("UIManager: no transition screen; starting stage " + std::to_string(stage) + " without it");
        if (GameManager* gm = GameManager::Instance()) gm->LoadStage(stage);
        StartGame();
        return;
    }
    curtain->StartTransition(stage, delay);
}

void UIManager::Update() {
    if (Input::BackPressed()) {
        if (TransitionRunning() || AdTakesBackKey()) return;
        BackKey();
    }
    // The tutorial's tap check.
    if (SceneObject* hint = UITutorial.Get();
        isTutorial && hint && hint->ActiveInHierarchy() && Input::GetMouseButtonDown(0))
        StartTask(WaitTutorial());
}

void UIManager::BackKey() {
    switch (currState) {
        case UISTATE::LOADING: break;
        case UISTATE::MAINMENU:
            if (SceneObject* menu = UIMainMenu.Get()) {
                UITransition(menu->GetComponent<Animator>(), "Exit", menu, UISTATE::LEAVECONFIRM, TRANSITION_SECONDS);
                PlayOn(UICash.Get(), "Exit");
            }
            break;
        case UISTATE::GAMEPLAY: {
            SceneObject* offer = UIInGameShop.Get();
            const bool offerOpen = offer && offer->ActiveInHierarchy();
            if (Level() != 1 && !offerOpen && IsGameplay() && !CantPause())
                if (::UIGameplay* hud = uiGameplay.Get()) hud->Pause();
            break;
        }
        case UISTATE::WIN:
            if (::UIWin* win = uiWin.Get(); win && win->claim && win->claim->Interactable()) win->Claim();
            break;
        case UISTATE::LOSE:
            if (::UILose* lose = uiLose.Get(); lose && lose->nothanks && lose->nothanks->Interactable())
                lose->NoThanks();
            break;
        case UISTATE::LEAVECONFIRM:
            if (::UILeaveConfirm* leave = uiLeaveConfirm.Get()) leave->No();
            break;
        case UISTATE::SHOP:
            if (OnShopBackKey.SubscriberCount() > 0)
                OnShopBackKey.Raise();
            else
                SetUIState(UISTATE::MAINMENU);
            break;
        case UISTATE::PAUSE:
            if (::UIPause* pause = uiPause.Get()) pause->No();
            break;
        case UISTATE::SETTING: SetUIState(UISTATE::MAINMENU); break;
        case UISTATE::STAGESELECT:
            if (::UIStageSelect* select = uiStageSelect.Get()) select->MainMenu();
            break;
        default: break;
    }
}

void UIManager::OnApplicationPause(bool pause) {
    if (pause && currState == UISTATE::GAMEPLAY)
        if (::UIGameplay* hud = uiGameplay.Get()) hud->Pause();
    // A phone may end a background app without warning: the pending save reaches storage now.
    if (pause)
        if (Engine* engine = Engine::Current(); engine && !engine->GetPrefs().Flush())
            Vantor::LogError("UIManager: the save record could not be written on going to the background");
}

// ---- Flow ----

void UIManager::LoadGame() {
    if (currState != UISTATE::LOADING) SetUIState(UISTATE::MAINMENU);
    if (GameManager* gm = GameManager::Instance()) gm->LoadStage(isTesting ? stageTesting : Level());
}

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

void UIManager::WinGame() {
    isWin = true;
    SetUIState(UISTATE::WIN);
    SetLevelExit();
    SendAnalytic("Win", "Level", Level());
    SendAnalytic("Progression:complete", "Level", Level());
}

void UIManager::LoseGame() {
    SetIsGameplay(false);
    SetUIState(UISTATE::LOSE);
    SetLevelExit();
    SendAnalytic("Lose", "Level", Level());
    SendAnalytic("Progression:fail", "Level", Level());
}

void UIManager::ResetGameplay() {
    tempCash = 0;
    tempKill = 0;
    if (RunState* run = RunState::Instance()) {
        for (auto& b : run->bulletHolder)
            if (Bullet* bullet = b.Get()) Destroy(&bullet->GetSceneObject());
        run->bulletHolder.clear();
    }
    GameManager* gm = GameManager::Instance();
    Commanders* root = gm ? gm->commanders.Get() : nullptr;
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

void UIManager::SetPause(bool value) {
    pauseButtonShown = value;
    if (::UIGameplay* hud = uiGameplay.Get())
        if (Button* b = hud->pause.Get()) b->GetSceneObject().SetActive(value);
}

void UIManager::SetUIInGameShop() {
    // The offer's own reset comes with its controller; its screen is only shown and hidden here.
}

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
    camPos = ct.Position();
    camAngles = ct.EulerAngles();
    // Placed from the character, not from where the running view happens to put the camera.
    const Vec3 anchor = p ? p->GetTransform().Position() : camPos - Vec3(3, 5, -55);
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
    Ref<MainCamera> follow = mainCamera;
    Ref<Player> character(p);
    Tweens::Move(&ct, camPos, 0.5f).OnComplete([follow, character] {
        if (MainCamera* f = follow.Get()) f->SetEnabled(true);
        if (Player* c = character.Get())
            if (LookAt* look = c->lookAt.Get()) look->SetEnabled(true);
    });
}

void UIManager::StageSelectLayout() {
    StageOrganizer* organizer = stageOrganizer.Get();
    if (!organizer) return;
    levelStage = 0;
    levelSelected = std::min(Level(), TOTAL_STAGE);
    for (::Level& entry : organizer->levelList) {
        StageButton* b = levelStage < static_cast<int>(stageBtn.size()) ? stageBtn[levelStage].Get() : nullptr;
        if (b) {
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
    if (levelSelected >= 1 && levelSelected <= static_cast<int>(stageBtn.size()))
        if (StageButton* b = stageBtn[levelSelected - 1].Get()) {
            if (SceneObject* panel = b->selectPanel.Get()) panel->SetActive(true);
            b->Tint(1);
        }
}

// ---- HUD ----

void UIManager::ChangeWeapon(const std::string& weaponId) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    RunState* run = RunState::Instance();
    if (Player* p = run ? run->player.Get() : nullptr) {
        if (Weapons* w = p->weapons.Get()) {
            for (auto& piece : w->weapons)
                if (piece) Destroy(&piece->GetSceneObject());
            Destroy(&w->GetSceneObject());
        }
        p->weapons.Reset();
    }
    gm->UseWeapon(weaponId);
}

void UIManager::ShootBulletUI(int ammoLeft) {
    if (::UIGameplay* hud = uiGameplay.Get()) hud->UIShootBullet(ammoLeft);
}

void UIManager::ReloadUI(int totalAmmo) { StartTask(ReloadBulletTask(totalAmmo)); }
void UIManager::UIReloadBullet(int totalBullet) { StartTask(ReloadBulletTask(totalBullet)); }

Task UIManager::ReloadBulletTask(int totalBullet) {
    SceneObject* hudObj = UIGameplay.Get();
    if (!hudObj || !hudObj->ActiveInHierarchy()) {
        // The refill waits, one check a second, until the HUD is up.
        co_await WaitForSeconds(RELOAD_RETRY_SECONDS);
        if (UIGameplay.Get()) StartTask(ReloadBulletTask(totalBullet));
        co_return;
    }
    ::UIGameplay* hud = uiGameplay.Get();
    if (!hud) co_return;
    hud->ShowRounds(totalBullet);
    const size_t count = hud->bulletHolder.size();
    for (size_t i = 0; i < count; ++i) {
        hud = uiGameplay.Get();
        if (!hud || i >= hud->bulletHolder.size()) co_return;
        if (UIBullet* b = hud->bulletHolder[i].Get())
            if (Animator* a = b->bulletFillAnim.Get(); a && a->GetSceneObject().ActiveInHierarchy())
                a->Play("Reload", -1, 0);
        co_await WaitForSeconds(RELOAD_STEP_SECONDS);
    }
}

void UIManager::SetBulletParent(bool active) {
    bulletParentShown = active;
    if (::UIGameplay* hud = uiGameplay.Get()) {
        if (Transform* row = hud->bulletParent.Get()) row->GetSceneObject().SetActive(active);
        hud->RefreshRoundCount();
    }
}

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
    if (spawn < 0) return;
    hitEffect = spawn;
    if (::UIVFX* vfx = uiVFX.Get()) vfx->SpawnVFX(spawn);
}

Task UIManager::WaitTutorial() {
    co_await WaitForSecondsRealtime(TUTORIAL_SECONDS);
    Show(UITutorial.Get(), false);
    isTutorial = false;
    Time::SetTimeScale(TUTORIAL_TIME_SCALE);
    SetIsPaused(false);
}

// ---- Start-up ----

Task UIManager::Load(std::string path, std::function<void(SceneObject*)> act, Transform* parentIn) {
    Ref<Transform> parent(parentIn);
    auto request = Engine::Current()->GetResources().LoadAsync<Template>(path);
    while (!request->IsDone()) co_await WaitForFixedUpdate();
    if (!request->asset) {
        Vantor::LogError("UIManager: no screen template " + path);
        act(nullptr);
        co_return;
    }
    act(Engine::Current()->GetScene().Instantiate(request->asset, parent.Get()));
}

Task UIManager::Preload() {
    Transform* root = canvas.Get();
    if (!root) Vantor::LogError("UIManager: no UI root (canvas); the screens are created at the scene root");
    const std::string ui = UI_PATH;
    auto hidden = [](SceneObject* o) {
        if (o) o->SetActive(false);
    };

    uiLoading = Ref<::UILoading>(ControllerOf<::UILoading>(UILoading.Get()));
    if (SceneObject* loading = UILoading.Get()) loading->GetTransform().SetSiblingIndex(1);
    co_await Load(
        ui + "UIMainMenu",
        [&](SceneObject* o) {
            UIMainMenu = Ref<SceneObject>(o);
            if (o) o->GetTransform().SetSiblingIndex(0);
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UISetting",
        [&](SceneObject* o) {
            UISetting = Ref<SceneObject>(o);
            hidden(o);
        },
        root);
    co_await Load(
        ui + "StageSelection",
        [&](SceneObject* o) {
            UIStageSelect = Ref<SceneObject>(o);
            uiStageSelect = Ref<::UIStageSelect>(ControllerOf<::UIStageSelect>(o));
            hidden(o);
        },
        root);
    stageOrganizer = Ref<StageOrganizer>(GetComponent<StageOrganizer>());
    if (!stageOrganizer) stageOrganizer = Ref<StageOrganizer>(GetSceneObject().AddComponent<StageOrganizer>());
    co_await stageOrganizer->PreLoad();

    // The stage buttons, nine to a page.
    size_t page = 0;
    levelStage = 0;
    const size_t entries = stageOrganizer ? stageOrganizer->levelList.size() : 0;
    for (size_t e = 0; e < entries; ++e) {
        ::UIStageSelect* select = uiStageSelect.Get();
        Transform* pageRoot = select && page < select->panelStage.size() ? select->panelStage[page].Get() : nullptr;
        if (!pageRoot) {
            Vantor::LogError("UIManager: the stage select has no page " + std::to_string(page) + " for stage " +
                             std::to_string(e + 1));
            break;
        }
        co_await Load(
            ui + "StageButton",
            [&](SceneObject* o) {
                stageBtnObj = Ref<SceneObject>(o);
                StageButton* b = ControllerOf<StageButton>(o);
                StageOrganizer* organizer = stageOrganizer.Get();
                if (!b || !organizer || e >= organizer->levelList.size()) return;
                const ::Level& entry = organizer->levelList[e];
                if (levelStage < static_cast<int>(stageBtn.size())) stageBtn[levelStage] = Ref<StageButton>(b);
                if (select) select->stage.emplace_back(b);
                if (Text* t = b->levelText.Get()) t->SetText(std::to_string(entry.levelText));
                b->level = entry.levelText;
                if (Button* button = b->unlocked.Get()) button->SetInteractable(entry.isUnlock);
            },
            pageRoot);
        ++levelStage;
        if (levelStage % UIStageSelect::PER_PAGE == 0) ++page;
    }
    if (::UILoading* l = uiLoading.Get()) l->SetLoadingValue(0.2f);

    co_await Load(
        ui + "UITutorial",
        [&](SceneObject* o) {
            UITutorial = Ref<SceneObject>(o);
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UIGameplay",
        [&](SceneObject* o) {
            UIGameplay = Ref<SceneObject>(o);
            uiGameplay = Ref<::UIGameplay>(ControllerOf<::UIGameplay>(o));
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UIRaycast",
        [&](SceneObject* o) {
            UIRaycast = Ref<SceneObject>(o);
            hidden(o);
        },
        root);
    co_await Load(
        ui + "Transition",
        [&](SceneObject* o) {
            transition = Ref<SceneObject>(o);
            uiTransition = Ref<::UITransition>(ControllerOf<::UITransition>(o));
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UIPause",
        [&](SceneObject* o) {
            UIPause = Ref<SceneObject>(o);
            uiPause = Ref<::UIPause>(ControllerOf<::UIPause>(o));
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UIWin",
        [&](SceneObject* o) {
            UIWin = Ref<SceneObject>(o);
            uiWin = Ref<::UIWin>(ControllerOf<::UIWin>(o));
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UILeaveConfirm",
        [&](SceneObject* o) {
            UILeaveConfirm = Ref<SceneObject>(o);
            uiLeaveConfirm = Ref<::UILeaveConfirm>(ControllerOf<::UILeaveConfirm>(o));
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UILose",
        [&](SceneObject* o) {
            UILose = Ref<SceneObject>(o);
            uiLose = Ref<::UILose>(ControllerOf<::UILose>(o));
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UIShop",
        [&](SceneObject* o) {
            UIShop = Ref<SceneObject>(o);
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UICash",
        [&](SceneObject* o) {
            UICash = Ref<SceneObject>(o);
            uiCash = Ref<::UICash>(ControllerOf<::UICash>(o));
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UILevel",
        [&](SceneObject* o) {
            UILevel = Ref<SceneObject>(o);
            uiLevel = Ref<::UILevel>(ControllerOf<::UILevel>(o));
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UIVFX",
        [&](SceneObject* o) {
            UIVFX = Ref<SceneObject>(o);
            uiVFX = Ref<::UIVFX>(ControllerOf<::UIVFX>(o));
        },
        root);
    co_await Load(
        ui + "UIInGameShop",
        [&](SceneObject* o) {
            UIInGameShop = Ref<SceneObject>(o);
            hidden(o);
        },
        root);
    co_await Load(
        ui + "UIFade",
        [&](SceneObject* o) {
            UIFade = Ref<SceneObject>(o);
            uiFade = Ref<::UIFade>(ControllerOf<::UIFade>(o));
            hidden(o);
        },
        root);
    if (::UILoading* l = uiLoading.Get()) l->SetLoadingValue(0.5f);

    // Without one of these a stage cannot start or end, and the game would wait for ever for a
    // screen that never comes. The others (tutorial, effects, input blocker, offer) are optional.
    std::string missing;
    auto need = [&](const auto& made, const char* name) {
        if (!made) missing += (missing.empty() ? "" : ", ") + ui + name;
    };
    need(UIMainMenu, "UIMainMenu");
    need(UISetting, "UISetting");
    need(uiStageSelect, "StageSelection");
    need(uiGameplay, "UIGameplay");
    need(uiTransition, "Transition");
    need(uiPause, "UIPause");
    need(uiWin, "UIWin");
    need(uiLeaveConfirm, "UILeaveConfirm");
    need(uiLose, "UILose");
    need(UIShop, "UIShop");
    need(uiCash, "UICash");
    need(uiLevel, "UILevel");
    need(uiFade, "UIFade");
    if (!missing.empty()) Application::Fail("screen template(s) missing or without their controller: " + missing);
}

void UIManager::OnPreload(std::vector<Task>& steps) { steps.push_back(Preload()); }

void UIManager::UIInit() {
    // The main menu, settings and shop wire their own buttons (they live a layer above).
    if (::UIGameplay* hud = uiGameplay.Get()) hud->Init();
    if (::UILeaveConfirm* leave = uiLeaveConfirm.Get()) leave->Init();
    if (::UILose* lose = uiLose.Get()) lose->Init();
    if (::UIWin* win = uiWin.Get()) win->Init();
    if (::UIPause* pause = uiPause.Get()) pause->Init();
    if (SoundManager* sm = SoundManager::Instance()) {
        sm->MuteSound(Data().sound);
        sm->MuteBGM(Data().music);
        sm->PlayBGM(BGM::BGM);
    }
    if (::UILoading* l = uiLoading.Get()) l->SetLoadingValue(0.8f);
    LoadGame();
    const bool shopOpen = UIShop && UIShop->ActiveInHierarchy();
    if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(EquippedOutfit(), false, shopOpen);
    if (::UILoading* l = uiLoading.Get()) l->SetLoadingValue(1.0f);
}

void UIManager::LoadingComplete() {
    Show(UIMainMenu.Get(), false);
    if (::UILoading* l = uiLoading.Get())
        l->ExitTransition();
    else
        SetUIState(UISTATE::MAINMENU);
}

// ---- News from below ----

void UIManager::OnEnemyKilled(Enemy* enemy) {
    tempKill += 1;
    if (enemy) tempCash = SaturatingAdd(tempCash, enemy->gem);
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
