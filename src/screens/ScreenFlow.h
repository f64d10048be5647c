#pragma once
// What the screens share with the screen controller above them: the progress properties over
// the save record (kept on GameState so the layers below can read it), the stage's counters,
// the flow flags, the analytics record, and the few requests a screen makes of the controller
// (a transition, a fade, the curtain, the start of a stage, the level label). A screen reaches
// it through Current() and never includes the controller itself.
#include <string>
#include <vector>

#include "core/Skin.h"
#include "core/UserData.h"
#include "platform/scene/Object.h"
#include "screens/UISTATE.h"
#include "services/RecentLog.h"

namespace platform {
class Animator;
class Component;
class SceneObject;
}  // namespace platform

class StageButton;
class UICash;
class UILevel;

class ScreenFlow {
public:
    static constexpr float TRANSITION_SECONDS = 0.5f;  // every exit animation before a switch, real time

    // The start scene's, or nullptr when the scene has none.
    static ScreenFlow* Current();

    // The live save record and the shared screen flags (GameState's). Setters save at once.
    UserData& Data() const;
    int Level() const { return Data().level; }
    // Saturates: the level stays at or above 1.
    void SetLevel(int value);
    int LatestLevel() const { return Data().latestLevel; }
    int Cash() const { return Data().cash; }
    // Saturates: cash stays within [0, UserData::MAX_CASH].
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
    void SetIsPaused(bool v);
    bool CantPause() const;
    SKIN UseSkin() const;
    void SetUseSkin(SKIN value);

    // Flow (0, false or empty unless stated).
    bool isWin = false;          // WinGame ran; entering GAMEPLAY goes on to WIN; cleared by a fade
    float saveTime = 1;          // the time scale at the pause, restored on resuming
    bool isTutorial = true;      // stage 1's tutorial may still show
    bool isStageSelect = false;  // the stage being played was chosen in the stage select
    int levelSelected = 0;       // the stage highlighted in the stage select / loaded last
    int latestLevel = 0;         // the stage last started from the stage select
    int levelStage = 0;          // running index over the stage buttons
    int tempCash = 0;            // gems earned in the current stage
    int tempKill = 0;            // kills in the current stage
    // Stage select buttons in stage order (TOTAL_STAGE entries, empty until the screens exist).
    std::vector<platform::Ref<StageButton>> stageBtn;

    struct AnalyticEvent {
        std::string name, parameter;
        int value = 0;
    };
    // In the order sent, the newest RecentLog capacity; progression events as "Progression:<status>".
    RecentLog<AnalyticEvent> analytics;
    // Recorded in `analytics` and sent through the SDK controller when there is one.
    void SendAnalytic(const std::string& name, const std::string& parameter, int value);
    // A yes/no parameter: sent as a boolean, recorded in `analytics` as 1 or 0.
    void SendAnalyticFlag(const std::string& name, const std::string& parameter, bool value);

    // Plays strAnim on anim, and `duration` real seconds later hides thisObj and enters
    // nextState. Dropped while the input blocker is up.
    virtual void UITransition(platform::Animator* anim, const std::string& strAnim, platform::SceneObject* thisObj,
                              UISTATE nextState, float duration) = 0;
    // Fades out, enters nextState, rebuilds the stage of the saved level, fades in.
    virtual void FadeTransition(UISTATE nextState) = 0;
    // The stage-select curtain: loads `stage` behind it and starts the game.
    virtual void StartTransition(int stage, float delay) = 0;
    virtual void StartGame() = 0;
    virtual void SetLevelEnter() = 0;
    virtual void SetLevelExit() = 0;
    // The cash display and the level label, or nullptr while they do not exist.
    virtual ::UICash* CashDisplay() const = 0;
    virtual ::UILevel* LevelLabel() const = 0;
    // Shows the input blocker (the win screen's claim keeps it up until its fade ends).
    virtual void ShowInputBlocker() = 0;
    // The in-stage weapon offer is up.
    virtual bool OfferOpen() const = 0;

protected:
    // `owner` is the component that holds this flow; Current() reads empty once it is gone.
    static void Announce(platform::Component* owner, ScreenFlow* flow);
    // Ids the catalogue no longer names are replaced in the loaded record (logged).
    void RepairSavedIds();
    ~ScreenFlow() = default;
};
