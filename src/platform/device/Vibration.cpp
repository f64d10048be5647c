/*
 * Records each accepted vibration request and, when device use is on, also plays it on a game
 * controller. The state is a system of the current engine, so the record and the open controller
 * end with it. UseDevice only prepares the controller subsystem; Vibrate finds and opens a
 * controller on demand through Pad.
 */
#include "platform/device/Vibration.h"

#include <SDL.h>

#include <string>

#include "platform/log/Log.h"
#include "platform/loop/Engine.h"

namespace platform {
namespace {

struct VibrationState : EngineSystem {
    std::vector<int> record;
    bool useDevice = false;
    bool ownsSubsystem = false;
    SDL_GameController* pad = nullptr;

    ~VibrationState() override { Release(); }

    // The controller is closed before its subsystem is shut down, and both members are reset so
    // that a second call does nothing.
    void Release() {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        ownsSubsystem = false;
    }

    // Keeps the open controller while it is attached; otherwise closes it and opens the first
    // usable one, so a controller may be swapped between calls. Null when there is none.
    SDL_GameController* Pad() {
        if (pad && SDL_GameControllerGetAttached(pad)) return pad;
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i) && (pad = SDL_GameControllerOpen(i))) break;
        return pad;
    }
};

VibrationState* State() {
    Engine* e = Engine::Current();
    return e ? &e->GetSystem<VibrationState>() : nullptr;
}

}  // namespace

void Vibration::Vibrate(int milliseconds) {
    VibrationState* s = State();
    if (!s) {
        Log::Warning("Vibration: no engine");
        return;
    }
    if (milliseconds <= 0) {
        Log::Warning("Vibration: refused a length of " + std::to_string(milliseconds) + " ms");
        return;
    }
    // Recorded before the device is tried, so a failed rumble still counts.
    s->record.push_back(milliseconds);
    if (s->useDevice) {
        if (SDL_GameController* pad = s->Pad()) {
            if (SDL_GameControllerRumble(pad, 0xFFFF, 0xFFFF, static_cast<Uint32>(milliseconds)) == 0) return;
            Log::Info(std::string("Vibration: the controller cannot rumble: ") + SDL_GetError());
        }
    }
    Log::Info("Vibration: " + std::to_string(milliseconds) + " ms");
}

void Vibration::UseDevice(bool on) {
    VibrationState* s = State();
    if (!s || s->useDevice == on) return;
    s->useDevice = on;
    if (!on) {
        s->Release();
        return;
    }
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("Vibration: no game controller support: ") + SDL_GetError());
            // Back to false so that a later UseDevice(true) tries again instead of returning
            // early.
            s->useDevice = false;
            return;
        }
        s->ownsSubsystem = true;
    }
}

const std::vector<int>& Vibration::Recorded() {
    static const std::vector<int> kNone;
    VibrationState* s = State();
    return s ? s->record : kNone;
}

void Vibration::ClearRecord() {
    if (VibrationState* s = State()) s->record.clear();
}

}  // namespace platform
