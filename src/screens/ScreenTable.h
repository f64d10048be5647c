#pragma once
// The screens of the game, one row each: the template it is created from at start-up, where its
// controller goes, the states it shows in and what showing it does; and one row per screen
// state for what entering that state does beside the screens. The screen director reads both
// for the start-up and for every state change; nothing else lists the screens.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/loop/Task.h"
#include "platform/scene/Object.h"
#include "screens/UISTATE.h"

namespace platform {
class SceneObject;
}
class UIManager;

// A set of screen states, one bit per UISTATE value.
using StateMask = uint32_t;

constexpr StateMask StatesOf(std::initializer_list<UISTATE> states) {
    StateMask m = 0;
    for (UISTATE s : states) m |= StateMask{1} << static_cast<unsigned>(s);
    return m;
}

constexpr bool InStates(StateMask m, UISTATE s) { return (m >> static_cast<unsigned>(s)) & 1u; }

struct ScreenRow {
    const char* templateName = nullptr;                                 // under UIManager::UI_PATH
    platform::Ref<platform::SceneObject> UIManager::*screen = nullptr;  // the front's field for it
    // Takes the screen's controller into the front's field; true when the screen has it. Empty
    // for the screens whose controllers live in the shop layer above (known here as objects).
    bool (*takeController)(UIManager&, platform::SceneObject*) = nullptr;
    // Without it (or its controller) a stage cannot start or end: the start-up ends with an error.
    bool required = false;
    int siblingIndex = -1;      // its place under the UI root; -1: last, in table order
    bool shownAtStart = false;  // left shown once created (the effects layer is never hidden)
    // Runs to its end after the screen is created, before the next row is.
    platform::Task (*created)(UIManager&) = nullptr;
    // Wires the controller's buttons once the content is loaded.
    void (*wire)(UIManager&) = nullptr;

    // On every state change, before any screen is hidden.
    void (*refresh)(UIManager&) = nullptr;
    bool hiddenOnEveryChange = false;  // hidden first on every change; shown again where shownIn says
    StateMask shownIn = 0;
    StateMask hiddenIn = 0;  // hidden on entering these
    // After it is shown on entering `state`; `from` is the state being left.
    void (*shown)(UIManager&, UISTATE state, UISTATE from) = nullptr;
};

struct StateRow {
    UISTATE state = UISTATE::LOADING;
    bool cpVideo = false;   // the cross-promotion video is up
    bool banner = false;    // the advertising banner is up
    bool gameplay = false;  // shots are accepted (isGameplay)
    // After the banner, before the screens switch.
    void (*before)(UIManager&) = nullptr;
    // After the screens switched, before the state last entered moves on.
    void (*after)(UIManager&) = nullptr;
};

// In creation order: a screen created later is drawn in front of those before it.
std::span<const ScreenRow> ScreenRows();
// One per state, in UISTATE order.
std::span<const StateRow> StateRows();
