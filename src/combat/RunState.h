#pragma once
// The pieces of the run that combat and the stage scripts share: the character being played,
// whether the run is on, the projectiles in flight, the vibration gate, and a delayed-action
// service that outlives the object asking for it. The game flow starts and ends the run by
// setting isPlaying; it is the only writer of player outside an outfit change.
#include <functional>
#include <vector>

#include "core/SceneSingleton.h"
#include "platform/scene/Object.h"

class Player;
class Bullet;
class VibrateController;

namespace platform {
class FieldSink;
}

class RunState : public SceneSingleton<RunState> {
public:
    platform::Ref<Player> player;                     // the character in play (none before the outfit loads)
    bool isPlaying = false;                           // the run is on: the character walks, hits count
    std::vector<platform::Ref<Bullet>> bulletHolder;  // the player's projectiles fired this stage
    platform::Ref<VibrateController> vib;             // the one place that vibrates the device

    static void Fields(platform::FieldSink& f);
    // Vibrates for ms milliseconds through the run's gate, so the vibration switch holds;
    // nothing when there is no run or no gate.
    static void Vibrate(int ms);

    // Runs action after |f| seconds of scaled time, or after the next physics step when f is 0.
    void WaitAndExecute(std::function<void()> action, float f);
};
