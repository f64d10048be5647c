#include "screens/UIManager.h"

#include <random>

#include "combat/Bullet.h"
#include "combat/MainCamera.h"
#include "combat/Player.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "platform/animation/Animator.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "core/GameManager.h"
#include "core/log/Vantor.h"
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


void UIManager::Fields(FieldSink& f) {
    f("isTesting", &UIManager::isTesting);
    f("stageTesting", &UIManager::stageTesting);
    f("UIInGameShop", &UIManager::UIInGameShop);
    f("UIShop", &UIManager::UIShop);
    f("UITutorial", &UIManager::UITutorial);
    f("useSkin", &UIManager::useSkin);
}

void UIManager::Awake() {
    Instance = this;
    isTutorial = true;
}

void UIManager::Start() {
    if (Camera* cam = Camera::Main()) mainCamera = Ref<MainCamera>(cam->GetComponent<MainCamera>());
    userData = UserData::Load();
}

void UIManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void UIManager::SetLevel(int value) {
    userData.level = value;
    if (userData.level >= latestLevel) userData.latestLevel = userData.level;
    userData.Save();
}

void UIManager::SetCash(int value) {
    userData.cash = value;
    userData.Save();
}

void UIManager::SetCollectedSkin(std::vector<std::string> value) {
    userData.collectedSkin = std::move(value);
    userData.Save();
}

void UIManager::SetEquippedOutfit(const std::string& value) {
    userData.equippedOutfit = value;
    userData.Save();
}

void UIManager::SetEquippedWeapon(const std::string& value) {
    userData.equippedWeapon = value;
    userData.Save();
}

void UIManager::SetUIState(UISTATE next) {
    isGameplay = false;
    cantPause = false;
    switch (next) {
        case UISTATE::GAMEPLAY:
            isGameplay = true;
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
    isGameplay = true;
    currState = UISTATE::GAMEPLAY;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Player* p = gm->player.Get();
    if (p && p->animator) p->animator->SetBool("IsIdle", false);
    gm->isPlaying = true;
    if (p) p->StartGame();
}

void UIManager::WinGame() {
    isWin = true;
    SetUIState(UISTATE::WIN);
    levelText = "Level " + std::to_string(Level());
}

void UIManager::LoseGame() {
    isGameplay = false;
    SetUIState(UISTATE::LOSE);
}

void UIManager::ResetGameplay() {
    tempCash = 0;
    tempKill = 0;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (auto& b : gm->bulletHolder)
        if (Bullet* bullet = b.Get()) Destroy(&bullet->GetSceneObject());
    gm->bulletHolder.clear();
    Commanders* root = gm->commanders.Get();
    if (root && root->postProcessProfile)
        if (Camera* cam = Camera::Main())
            if (auto* volume = cam->GetComponent<PostProcessVolume>()) volume->SetProfile(root->postProcessProfile);
}

void UIManager::SetTextCurrent(const std::string& /*anim*/, int level) { levelText = "Level " + std::to_string(level); }

void UIManager::SetPause(bool value) { pauseButtonShown = value; }
void UIManager::SetBulletParent(bool value) { bulletParentShown = value; }
void UIManager::SetUIInGameShop() {}

void UIManager::SetShop() {
    GameManager* gm = GameManager::Instance();
    Player* p = gm ? gm->player.Get() : nullptr;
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
    GameManager* gm = GameManager::Instance();
    Player* p = gm ? gm->player.Get() : nullptr;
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
    if (Player* p = gm->player.Get()) {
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

void UIManager::UIInit() {
    if (SoundManager* sm = SoundManager::Instance) {
        sm->MuteSound(userData.sound);
        sm->MuteBGM(userData.music);
        sm->PlayBGM(BGM::BGM);
    }
    LoadGame();
    if (ResourceManager* rm = ResourceManager::Instance) rm->ChangeOutfit(EquippedOutfit(), false);
}

void UIManager::LoadingComplete() { SetUIState(UISTATE::MAINMENU); }

void UIManager::UIEffect(bool isHead) {
    static std::mt19937 rng{std::random_device{}()};
    if (isHead) hitEffect = 5;
    else if (useSkin == SKIN::Melee) hitEffect = 3;
    else if (useSkin == SKIN::Throwable) hitEffect = 4;
    else if (useSkin == SKIN::Gun) hitEffect = std::uniform_int_distribution<int>(0, 2)(rng);
}

Task UIManager::ReloadBulletTask(int totalBullet) {
    co_await WaitForFixedUpdate();
    roundsShown = totalBullet;
}
