#pragma once
// The screen layer's controller and the game-flow coordinator. It owns the player's save
// record and the progress numbers, and it is the game's way into the screens. This build
// carries the state, the progress properties, the stage play flow and the in-stage offer pose;
// the screens themselves (menus, HUD, win and lose) are not part of it yet.
#include <array>
#include <string>
#include <vector>

#include "core/UserData.h"
#include "shop/SkinSO.h"
#include "platform/loop/Task.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class SceneObject;
}  // namespace platform

class MainCamera;

enum class UISTATE { LOADING, MAINMENU, GAMEPLAY, WIN, LOSE, LEAVECONFIRM, SHOP, PAUSE, SETTING, STAGESELECT };

namespace platform {
template <class E>
struct EnumNames;
}
template <>
struct platform::EnumNames<UISTATE> {
    static constexpr std::array<const char*, 10> names{"LOADING", "MAINMENU", "GAMEPLAY", "WIN",     "LOSE",
                                                       "LEAVECONFIRM", "SHOP", "PAUSE",    "SETTING", "STAGESELECT"};
};

class UIManager : public platform::Component {
public:
    static inline UIManager* Instance = nullptr;

    UserData userData;
    UISTATE currState = UISTATE::LOADING;
    bool isGameplay = false;
    bool isWin = false;
    bool isPaused = false;
    float saveTime = 1;
    bool cantPause = false;
    bool isTutorial = true;
    bool isStageSelect = false;
    int levelSelected = 0;
    int latestLevel = 0;
    int tempCash = 0;
    int tempKill = 0;
    SKIN useSkin = SKIN::Gun;
    platform::Vec3 camPos{0.0f};
    // A fixed stage instead of the saved level, for content testing.
    bool isTesting = false;
    int stageTesting = 1;
    platform::Ref<MainCamera> mainCamera;
    // The in-stage offer screen and the level label text, when the scene has them.
    platform::Ref<platform::SceneObject> UIInGameShop;
    platform::Ref<platform::SceneObject> UIShop;
    // The tutorial hint shown when the laser first crosses an enemy.
    platform::Ref<platform::SceneObject> UITutorial;
    std::string levelText;

    static void Fields(platform::FieldSink& f);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    int Level() const { return userData.level; }
    void SetLevel(int value);
    int LatestLevel() const { return userData.latestLevel; }
    int Cash() const { return userData.cash; }
    void SetCash(int value);
    const std::vector<std::string>& CollectedSkin() const { return userData.collectedSkin; }
    void SetCollectedSkin(std::vector<std::string> value);
    const std::string& EquippedOutfit() const { return userData.equippedOutfit; }
    void SetEquippedOutfit(const std::string& value);
    const std::string& EquippedWeapon() const { return userData.equippedWeapon; }
    void SetEquippedWeapon(const std::string& value);
    bool IsGameplay() const { return isGameplay; }
    void SetIsGameplay(bool v) { isGameplay = v; }

    void SetUIState(UISTATE next);
    void LoadGame();
    void StartGame();
    void WinGame();
    void LoseGame();
    void ResetGameplay();
    void SetTextCurrent(const std::string& anim, int level);
    void SetPause(bool value);
    void SetBulletParent(bool value);
    void SetUIInGameShop();
    void SetShop();
    void SetMain();
    // Destroys the character's weapon set and loads `weaponId` for it.
    void ChangeWeapon(const std::string& weaponId);
    // HUD hooks of the combat code. Until the HUD screen exists they only keep what it would
    // show: the round icons refilled by a reload, and the overlay index of the last hit notice
    // (-1 none).
    int roundsShown = 0;
    int hitEffect = -1;
    void UIEffect(bool isHead);
    platform::Task ReloadBulletTask(int totalBullet);

    // Start-up (see LoadManager).
    platform::Task Preload();
    void UIInit();
    void LoadingComplete();

    bool pauseButtonShown = true;
    bool bulletParentShown = true;
};
