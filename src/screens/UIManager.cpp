#include "screens/UIManager.h"

#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "combat/MainCamera.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "core/GameState.h"
#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "flow/OutfitChanger.h"
#include "platform/animation/Animator.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "scripting/Commanders.h"

using namespace platform;

namespace {
// Hit overlays: 0..2 for a gun (drawn at random), 3 melee, 4 throwable, 5 a head hit.
constexpr int GUN_OVERLAYS = 3;
constexpr int MELEE_OVERLAY = 3;
constexpr int THROWABLE_OVERLAY = 4;
constexpr int HEAD_OVERLAY = 5;
}  // namespace

void UIManager::Fields(FieldSink& f) {
    f("isTesting", &UIManager::isTesting);
    f("stageTesting", &UIManager::stageTesting);
    f("UIInGameShop", &UIManager::UIInGameShop);
    f("UIShop", &UIManager::UIShop);
    f("UITutorial", &UIManager::UITutorial);
}

void UIManager::Awake() {
    EngineService<UIManager>::Set(this);
    isTutorial = true;
}

void UIManager::Start() {
    if (Camera* cam = Camera::Main()) mainCamera = Ref<MainCamera>(cam->GetComponent<MainCamera>());
    Data() = UserData::Load();
    Subscribe();
}

void UIManager::OnDestroy() { EngineService<UIManager>::Clear(this); }

void UIManager::Subscribe() {
    CallbackManager* hub = CallbackManager::Instance();
    if (!hub) return;
    hub->OnHitEffect.Subscribe(this, &UIManager::UIEffect);
    hub->OnEnemyKilled.Subscribe(this, &UIManager::OnEnemyKilled);
    hub->OnEnemyBlasted.Subscribe(this, &UIManager::OnEnemyBlasted);
    hub->OnReload.Subscribe(this, &UIManager::OnReload);
    hub->OnLaserOnEnemy.Subscribe(this, &UIManager::OnLaserOnEnemy);
    hub->OnPlayerStarted.Subscribe(this, &UIManager::OnPlayerStarted);
    hub->OnStageLoading.Subscribe(this, &UIManager::OnStageLoading);
    hub->OnStageLoaded.Subscribe(this, &UIManager::OnStageLoaded);
    hub->OnGameWon.Subscribe(this, &UIManager::WinGame);
    hub->OnGameLost.Subscribe(this, &UIManager::LoseGame);
    hub->OnInGameShop.Subscribe(this, &UIManager::OnInGameShop);
    hub->OnOfferDue.Subscribe(this, &UIManager::OnOfferDue);
    hub->OnPreload.Subscribe(this, &UIManager::OnPreload);
    hub->OnServicesReady.Subscribe(this, &UIManager::UIInit);
    hub->OnLoadingComplete.Subscribe(this, &UIManager::LoadingComplete);
}

UserData& UIManager::Data() const { return GameState::Instance()->userData; }
bool UIManager::IsGameplay() const { return GameState::Instance()->isGameplay; }
void UIManager::SetIsGameplay(bool v) { GameState::Instance()->isGameplay = v; }
bool UIManager::IsPaused() const { return GameState::Instance()->isPaused; }
SKIN UIManager::UseSkin() const { return GameState::Instance()->useSkin; }
void UIManager::SetUseSkin(SKIN value) { GameState::Instance()->useSkin = value; }

void UIManager::SetLevel(int value) {
    UserData& data = Data();
    data.level = value;
    if (data.level >= latestLevel) data.latestLevel = data.level;
    data.Save();
}

void UIManager::SetCash(int value) {
    Data().cash = value;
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

void UIManager::SetUIState(UISTATE next) {
    GameState* gs = GameState::Instance();
    gs->isGameplay = false;
    gs->cantPause = false;
    switch (next) {
        case UISTATE::GAMEPLAY:
            gs->isGameplay = true;
            if (isWin) {
                currState = next;
                SetUIState(UISTATE::WIN);
                return;
            }
            break;
        case UISTATE::WIN: SetLevel(Level() + 1); break;
        default: break;
    }
    currState = next;
}

void UIManager::LoadGame() {
    if (currState != UISTATE::LOADING) SetUIState(UISTATE::MAINMENU);
    if (GameManager* gm = GameManager::Instance()) gm->LoadStage(isTesting ? stageTesting : Level());
}

void UIManager::StartGame() {
    SetIsGameplay(true);
    currState = UISTATE::GAMEPLAY;
    RunState* run = RunState::Instance();
    if (!run) return;
    Player* p = run->player.Get();
    if (p && p->animator) p->animator->SetBool("IsIdle", false);
    run->isPlaying = true;
    if (p) p->StartGame();
}

void UIManager::WinGame() {
    isWin = true;
    SetUIState(UISTATE::WIN);
    levelText = "Level " + std::to_string(Level());
}

void UIManager::LoseGame() {
    SetIsGameplay(false);
    SetUIState(UISTATE::LOSE);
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

void UIManager::SetTextCurrent(const std::string& /*anim*/, int level) { levelText = "Level " + std::to_string(level); }

void UIManager::SetPause(bool value) { pauseButtonShown = value; }
void UIManager::SetBulletParent(bool value) { bulletParentShown = value; }
void UIManager::SetUIInGameShop() {}

void UIManager::SetShop() {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (p) {
        Tweens::Kill(&p->GetTransform());
        Tweens::Rotate(&p->GetTransform(), Vec3(0, 160, 0), 0.5f);
    }
    MainCamera* follow = mainCamera.Get();
    if (follow) follow->SetEnabled(false);
    Camera* cam = Camera::Main();
    if (!cam) return;
    Transform& ct = cam->GetTransform();
    Tweens::Kill(&ct);
    camPos = ct.Position();
    Tweens::Move(&ct, camPos + Vec3(-0.9f, -1.8f, 34.5f), 0.5f);
    Tweens::Rotate(&ct, Vec3(12, 0, 0), 0.3f);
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
    Tweens::Rotate(&ct, Vec3(-5, 0, 0), 0.5f);
    Ref<MainCamera> follow = mainCamera;
    Tweens::Move(&ct, camPos, 0.5f).OnComplete([follow] {
        if (MainCamera* f = follow.Get()) f->SetEnabled(true);
    });
}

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

Task UIManager::Preload() { co_await WaitForFixedUpdate(); }

void UIManager::OnPreload(std::vector<Task>& steps) { steps.push_back(Preload()); }

void UIManager::UIInit() {
    if (SoundManager* sm = SoundManager::Instance()) {
        sm->MuteSound(Data().sound);
        sm->MuteBGM(Data().music);
        sm->PlayBGM(BGM::BGM);
    }
    LoadGame();
    const bool shopOpen = UIShop && UIShop->ActiveInHierarchy();
    if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(EquippedOutfit(), false, shopOpen);
}

void UIManager::LoadingComplete() { SetUIState(UISTATE::MAINMENU); }

void UIManager::UIEffect(bool isHead) {
    const SKIN skin = UseSkin();
    if (isHead) hitEffect = HEAD_OVERLAY;
    else if (skin == SKIN::Melee) hitEffect = MELEE_OVERLAY;
    else if (skin == SKIN::Throwable) hitEffect = THROWABLE_OVERLAY;
    else if (skin == SKIN::Gun) hitEffect = Engine::Current()->GetRandom().Range(0, GUN_OVERLAYS - 1);
}

Task UIManager::ReloadBulletTask(int totalBullet) {
    co_await WaitForFixedUpdate();
    roundsShown = totalBullet;
}

void UIManager::OnEnemyKilled(Enemy* enemy) {
    tempKill += 1;
    if (enemy) tempCash += enemy->gem;
}

void UIManager::OnEnemyBlasted(Enemy* enemy) {
    if (enemy) tempCash += enemy->gem;
}

void UIManager::OnReload(int rounds) { StartTask(ReloadBulletTask(rounds)); }

void UIManager::OnLaserOnEnemy() {
    if (!isTutorial || Level() != 1) return;
    if (SceneObject* hint = UITutorial.Get()) hint->SetActive(true);
}

void UIManager::OnPlayerStarted(Player* /*player*/) { ChangeWeapon(EquippedWeapon()); }

void UIManager::OnStageLoading(int level) {
    levelSelected = level;
    ResetGameplay();
    SetTextCurrent("Enter", level);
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
