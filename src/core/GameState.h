#pragma once
// The state every layer of the game reads: the player's live save record and the few screen
// flags gameplay code must respect. The screen layer loads and writes it; combat, scripting
// and flow only read it (flow also sets cantPause when a stage ends in the in-stage offer).
#include "core/SceneSingleton.h"
#include "core/Skin.h"
#include "core/UserData.h"

class GameState : public SceneSingleton<GameState> {
public:
    UserData userData;         // the live record; loaded when the screen layer starts
    bool isGameplay = false;   // the HUD is up and taps may fire (false in menus and end screens)
    bool isPaused = false;     // the pause dialog is open; time-scale slides stop
    bool cantPause = false;    // the stage is ending; the pause button is refused
    SKIN useSkin = SKIN::Gun;  // the kind of the equipped weapon (hit overlays, shell casings)
};
