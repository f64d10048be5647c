#pragma once
// The screen layer's controller: the screen state, the progress properties over the save
// record (kept on GameState so the layers below can read it), the stage's earnings, the play
// flow from the screens' side and the in-stage offer pose. It calls down into the game flow
// and hears from the layers below through the hub. The screens themselves (menus, HUD, win
// and lose) are not part of it yet.
#include <array>
#include <string>
#include <vector>

#include "core/SceneSingleton.h"
#include "core/Skin.h"
#include "core/UserData.h"
#include "platform/loop/Task.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class SceneObject;
}  // namespace platform

class MainCamera;
class Enemy;
class Player;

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
static_assert(platform::EnumNames<UISTATE>::names.size() == static_cast<size_t>(UISTATE::STAGESELECT) + 1);

class UIManager : public platform::Component {
public:
    // The start scene's screen controller, or nullptr when the scene has none.
    static UIManager* Instance() { return EngineService<UIManager>::Get(); }

    UISTATE currState = UISTATE::LOADING;  // the screen showing
    bool isWin = false;          // the stage was won; entering GAMEPLAY goes on to WIN
    float saveTime = 1;          // time scale kept while the pause dialog is open
    bool isTutorial = true;      // stage 1's tutorial hint may still show
    bool isStageSelect = false;  // the stage select is open
    int levelSelected = 0;       // the level whose stage was loaded last
    int latestLevel = 0;         // the manager's own copy of the newest level reached (0 before the first)
    int tempCash = 0;            // gems earned in the stage being played, paid out on leaving it
    int tempKill = 0;            // enemies killed in the stage being played
    platform::Vec3 camPos{0.0f};  // world position of the camera before the shop pose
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

    // The live save record and the shared screen flags (GameState's).
    UserData& Data() const;
    int Level() const { return Data().level; }
    void SetLevel(int value);
    int LatestLevel() const { return Data().latestLevel; }
    int Cash() const { return Data().cash; }
    void SetCash(int value);
    const std::vector<std::string>& CollectedSkin() const { return Data().collectedSkin; }
    void SetCollectedSkin(std::vector<std::string> value);
    const std::string& EquippedOutfit() const { return Data().equippedOutfit; }
    void SetEquippedOutfit(const std::string& value);
    const std::string& EquippedWeapon() const { return Data().equippedWeapon; }
    void SetEquippedWeapon(const std::string& value);
    bool IsGameplay() const;
    void SetIsGameplay(bool v);
    bool IsPaused() const;
    SKIN UseSkin() const;
    void SetUseSkin(SKIN value);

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
    // What the HUD would show of the combat news. Until the HUD screen exists they only keep
    // it: the round icons refilled by a reload, and the overlay index of the last hit notice
    // (-1 none).
    int roundsShown = 0;
    int hitEffect = -1;
    void UIEffect(bool isHead);
    platform::Task ReloadBulletTask(int totalBullet);

    // Start-up (see LoadManager).
    platform::Task Preload();
    void UIInit();
    void LoadingComplete();

    bool pauseButtonShown = true;   // the HUD's pause button is up
    bool bulletParentShown = true;  // the HUD's magazine row is up

private:
    void Subscribe();
    void OnEnemyKilled(Enemy* enemy);
    void OnEnemyBlasted(Enemy* enemy);
    void OnReload(int rounds);
    void OnLaserOnEnemy();
    void OnPlayerStarted(Player* player);
    void OnStageLoading(int level);
    void OnStageLoaded(int level);
    void OnInGameShop();
    void OnOfferDue();
    void OnPreload(std::vector<platform::Task>& steps);
};
