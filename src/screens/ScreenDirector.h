#pragma once
// Reads the screen table: creates every screen of it at start-up, one after the other, and
// switches the shown screens on every state change. It owns no screen; the screens and their
// controllers stay in the fields of the front (UIManager) that the rows name.
#include <string>

#include "platform/loop/Task.h"
#include "screens/UISTATE.h"

namespace platform {
class Transform;
}
class UIManager;
struct ScreenRow;

class ScreenDirector {
public:
    explicit ScreenDirector(UIManager& ui) : ui_(ui) {}

    // Every screen of the table under the UI root, in table order, each created once its
    // predecessor is; the loading bar goes to 0.5 at the end. A required screen that did not
    // come ends the application with an error naming it.
    platform::Task CreateScreens();
    // Wires the buttons of the screens whose controllers live in this layer.
    void WireScreens();
    // The screens, banner and flags of nextState, as its rows say; the caller records the state.
    void Enter(UISTATE nextState);

    // The stage select's buttons, nine to a page, from the stage list; the loading bar then goes
    // to 0.2.
    static platform::Task CreateStageButtons(UIManager& ui);

private:
    platform::Task CreateScreen(const ScreenRow& row, platform::Transform* root);
    void LeaveState();
    void SwitchScreens(UISTATE nextState, UISTATE from);

    UIManager& ui_;
    std::string missing_;  // the required templates that did not come, comma-separated
};
