#pragma once
// The game manager: starts and ends the play, turns hits from the event hub into damage, sound
// or the end of the run, runs the airdrop before the in-stage offer, loads stages, and offers
// small timed services (run later, slide the time scale, load and equip a weapon set). The
// pieces of the run that combat shares (the character, isPlaying, the projectiles in flight,
// the vibration gate) live on RunState; the screens hear of wins, losses and loads through the
// hub.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/SceneSingleton.h"
#include "core/StageFile.h"
#include "platform/loop/Task.h"
#include "platform/scene/Object.h"

class Player;
class Commanders;
class ScreenOptimizer;
class Bullet;
class Enemy;

namespace platform {
class FieldSink;
class SceneObject;
}  // namespace platform

class GameManager : public SceneSingleton<GameManager> {
public:
    platform::Ref<Commanders> commanders;              // the root of the stage built last (none while loading)
    platform::Ref<ScreenOptimizer> screenOptimizer;    // the frame-rate check started after start-up
    platform::Ref<platform::SceneObject> environment;  // "Environment", the parent of the stage's objects
    std::shared_ptr<E_Environment> e_environment;      // the stage record built last, with its reset records

    static constexpr int TARGET_FRAME_RATE = 30;            // frames per second asked of the device
    static constexpr float OFFER_DELAY_SECONDS = 3.0f;      // scaled seconds from the crate's drop to the offer
    static constexpr float CRATE_FALL_SECONDS = 1.0f;       // the crate's fall to the character's height
    static constexpr const char* DEFAULT_WEAPON = "WG001";  // equipped when the asked-for set has no template
                                                            // (an empty id asks for none)

    // Game seconds a run may last before it is stopped as stuck (ten times the longest stage).
    float stageTimeLimitSeconds = 900;

    static void Fields(platform::FieldSink& f);

    void Start() override;
    void Update() override;

    void StartGame();
    // The stage is won: the screens show the win. A stage ends once: after a win or a loss,
    // nothing wins it again until the next load.
    void FinishGame();
    void InGameShop();
    void EnemyHit(Enemy* enemy, Bullet* bullet);
    void PlayerHit(Player* player, Bullet* bullet);
    // Runs action after |f| seconds of scaled time, or at the next physics step when f is 0.
    void WaitAndExecute(std::function<void()> action, float f);
    void DestroyObject(platform::SceneObject* obj);
    // Loads and equips the weapon set `weaponId`; a load still running for an earlier request
    // is dropped, so the last request wins.
    void UseWeapon(const std::string& weaponId);
    // Starts rebuilding the stage of `level`; a load still running is stopped first.
    void LoadStage(int level);
    // The loader. Safe to run while another load runs (the fade transition runs it as a nested
    // task): the older load stops at its next wait and only the newest builds a stage.
    platform::Task LoadStageTask(int level);
    void InterpolateTimeScale(float interpolateTime, float value);
    // A stage load is under way (the character is hidden until it ends).
    bool IsLoading() const { return activeLoads_ > 0; }

private:
    // A FINISH_GAME zone: the airdrop offer when the stage has one and the saved level is the
    // newest reached, the win otherwise.
    void FinishZone();
    // The start of every load: the character hidden and held, normal time, the hub told.
    // Returns the number of the stage file to build.
    int BeginStageLoad(int level);
    platform::Task InterpolateTimeScaleTask(float interpolateTime, float value);
    platform::Task UseWeaponTask(std::string weaponId);
    platform::Task OfferTask();
    platform::TaskHandle interpolation_;
    platform::TaskHandle loading_;
    platform::TaskHandle weaponLoad_;
    platform::TaskHandle offer_;  // the airdrop's wait for the offer screen
    uint64_t stageLoads_ = 0;     // counts LoadStageTask starts; an older load quits when it sees a newer
    bool stageOver_ = false;      // the stage was won or lost
    double runSeconds_ = 0;       // game seconds the run of this stage has been on
    int loadedLevel_ = 0;         // the level of the last load
    int activeLoads_ = 0;         // LoadStageTask frames alive (stopped ones included until they unwind)
};
