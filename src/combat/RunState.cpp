/*
 * Runs delayed actions and vibration for the current run.
 */
#include "combat/RunState.h"

#include "combat/Player.h"
#include "content/VibrateController.h"
#include "core/WaitThenRun.h"
#include "platform/scene/FieldCodec.h"

using namespace platform;

void RunState::Fields(FieldSink& f) {
    f("player", &RunState::player);
    f("vib", &RunState::vib);
}

// The task belongs to RunState, so an action must check that the object which asked still exists.
void RunState::WaitAndExecute(std::function<void()> action, float f) { StartTask(WaitThenRun(std::move(action), f)); }

void RunState::Vibrate(int ms) {
    if (RunState* run = Instance())
        if (VibrateController* v = run->vib.Get()) v->Vib(ms);
}
