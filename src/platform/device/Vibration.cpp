/*
 * Records each accepted vibration request in the current engine and, once UseDevice(true) has been
 * called, also tries to carry it out. The state is an engine system, so the record and the open
 * controller go away with the engine. When no device took the request, a log line with its length
 * stands in for it.
 */
#include "platform/device/Vibration.h"

#include <SDL.h>

#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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

    // Closes the controller before the subsystem it came from, and quits that subsystem only if
    // UseDevice started it. Both fields are reset, so the destructor may run this again after
    // UseDevice(false).
    void Release() {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        ownsSubsystem = false;
    }

    // Keeps the open controller while it is attached, else closes it and opens the first one that
    // works. A controller plugged in later is thus found by the next request; null means there is
    // none.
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
    // Recorded before any device is tried, so the record does not depend on the hardware.
    s->record.push_back(milliseconds);
#ifdef __EMSCRIPTEN__
    // A phone browser's own motor; game controllers are not what vibrates there.
    if (s->useDevice) {
        const int started = EM_ASM_INT(
            {
                if (typeof navigator == 'undefined' || !navigator.vibrate) return 0;
                return navigator.vibrate($0) ? 1 : 0;
            },
            milliseconds);
        if (started) return;
        Log::Info("Vibration: the browser does not vibrate");
    }
#else
    if (s->useDevice) {
        if (SDL_GameController* pad = s->Pad()) {
            if (SDL_GameControllerRumble(pad, 0xFFFF, 0xFFFF, static_cast<Uint32>(milliseconds)) == 0) return;
            Log::Info(std::string("Vibration: the controller cannot rumble: ") + SDL_GetError());
        }
    }
#endif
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
#ifndef __EMSCRIPTEN__
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("Vibration: no game controller support: ") + SDL_GetError());
            // Goes back to off, so that a later UseDevice(true) is not taken for a repeat and
            // tries again.
            s->useDevice = false;
            return;
        }
        s->ownsSubsystem = true;
    }
#endif
}

// The reference points into the engine's own record, so it changes with later requests and must
// not be kept beyond the engine. Without an engine it is a shared empty list.
const std::vector<int>& Vibration::Recorded() {
    static const std::vector<int> kNone;
    VibrationState* s = State();
    return s ? s->record : kNone;
}

void Vibration::ClearRecord() {
    if (VibrationState* s = State()) s->record.clear();
}

}  // namespace platform
