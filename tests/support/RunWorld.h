#pragma once
// A headless world for whole runs: the game's services as the start scene has them, the real
// character (outfit "A001"), a stage loaded by the stage loader and the run started as the
// play button starts it. A run is stepped until the screen layer reaches WIN or LOSE.
// Header-only: only game test programs include it.
#include <functional>
#include <string>

#include "combat/Enemy.h"
#include "combat/LaserAim.h"
#include "combat/Player.h"
#include "flow/OutfitChanger.h"
#include "platform/device/Screen.h"
#include "platform/loop/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/GameWorld.h"

namespace testing_support {

class RunWorld : public GameWorld {
public:
    RunWorld() : GameWorld(std::filesystem::path{}, false) {
        resources->StartTask(resources->Preload());
        Frames(3);
        OutfitChanger::Instance()->ChangeOutfit("A001", false);
        Frames(3);  // with no stage yet the character is hidden after its first frame
    }

    Player* Character() const { return run->player.Get(); }

    // Loads the stage of `level` and waits for the loader to finish (the new root in place).
    bool Load(int level, double maxSeconds = 20) {
        state->userData.level = level;
        game->commanders.Reset();
        game->LoadStage(level);
        const double until = platform::Time::GameTime() + maxSeconds;
        while (!game->commanders && platform::Time::GameTime() < until) Frames(1);
        Frames(10);  // the start zone's first contact stands the character idle
        return static_cast<bool>(game->commanders);
    }

    // The bot's rule, asked of the sight itself: the laser lies on a living enemy.
    bool LaserOnLivingEnemy() const {
        Player* p = Character();
        LaserAim* laser = p ? p->laserAim.Get() : nullptr;
        return laser && laser->OnLivingEnemy();
    }

    enum class Tapping { Never, OnEnemy };

    // Starts the run and steps it until WIN or LOSE (or maxSeconds of game time). With OnEnemy
    // a tap goes in whenever the laser is on a living enemy, at most once per `tapGap` real s.
    UISTATE Run(Tapping tapping, double maxSeconds = 240, double tapGap = 0.2) {
        ui->StartGame();
        const double until = platform::Time::GameTime() + maxSeconds;
        double lastTap = -1e9;
        while (platform::Time::GameTime() < until) {
            if (ui->currState == UISTATE::WIN || ui->currState == UISTATE::LOSE) break;
            if (tapping == Tapping::OnEnemy && LaserOnLivingEnemy() && platform::Time::RealTime() - lastTap >= tapGap) {
                lastTap = platform::Time::RealTime();
                ++taps;
                Tap(platform::Vec2(platform::Screen::Width() * 0.5f, platform::Screen::Height() * 0.3f));
            }
            Frames(1);
            if (onFrame) onFrame();
        }
        return ui->currState;
    }

    int taps = 0;
    std::function<void()> onFrame;  // for diagnosing a stage
};

}  // namespace testing_support
