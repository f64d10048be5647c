#pragma once
// The game manager: holds the pieces of the stage being played (character, stage root,
// projectiles in flight, vibration gate), routes hits from the event hub, starts and ends the
// play, runs the airdrop before the in-stage offer, loads stages, and offers small timed
// services (run later, slide the time scale, load and equip a weapon set).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SceneSingleton.h"
#include "core/StageFile.h"
#include "platform/loop/Task.h"
#include "platform/scene/Object.h"

class Player;
class Commanders;
class ScreenOptimizer;
class Bullet;
class Enemy;
class VibrateController;

namespace platform {
class FieldSink;
class SceneObject;
}  // namespace platform

class GameManager : public SceneSingleton<GameManager> {
public:
    platform::Ref<Player> player;
    platform::Ref<Commanders> commanders;
    bool isPlaying = false;
    platform::Ref<ScreenOptimizer> screenOptimizer;
    std::vector<platform::Ref<Bullet>> bulletHolder;
    platform::Ref<VibrateController> vib;
    platform::Ref<platform::SceneObject> environment;
    std::shared_ptr<E_Environment> e_environment;

    static void Fields(platform::FieldSink& f);

    void Start() override;

    void StartGame();
    void FinishGame();
    void InGameShop();
    void EnemyHit(Enemy* enemy, Bullet* bullet);
    void PlayerHit(Player* player, Bullet* bullet);
    // Runs action after |f| seconds of scaled time, or at the next physics step when f is 0.
    void WaitAndExecute(std::function<void()> action, float f);
    void DestroyObject(platform::SceneObject* obj);
    void UseWeapon(const std::string& weaponId);
    // Starts rebuilding the stage of `level`; a load still running is stopped first.
    void LoadStage(int level);
    platform::Task LoadStageTask(int level);
    void InterpolateTimeScale(float interpolateTime, float value);

private:
    platform::Task InterpolateTimeScaleTask(float interpolateTime, float value);
    platform::Task UseWeaponTask(std::string weaponId);
    platform::Task OfferTask();
    platform::TaskHandle interpolation_;
    platform::TaskHandle loading_;
};
