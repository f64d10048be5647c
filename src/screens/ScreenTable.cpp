/*
 * Holds the constant rows that decide how screens are created, wired and switched, plus the small
 * hooks those rows point to. ScreenDirector walks them: on a state change it runs the refresh
 * hooks, hides screens, calls the state's before hook, switches screens by mask with their shown
 * hooks, and ends with the after hook. The hooks find their controllers in UIManager's fields and
 * test them for null, so an absent one is skipped. State rows are looked up by enum value, which a
 * compile-time check protects.
 */
#include "screens/ScreenTable.h"

#include <type_traits>
#include <utility>

#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"
#include "screens/ScreenDirector.h"
#include "screens/UICash.h"
#include "screens/UIFade.h"
#include "screens/UIGameplay.h"
#include "screens/UILeaveConfirm.h"
#include "screens/UILevel.h"
#include "screens/UILose.h"
#include "screens/UIManager.h"
#include "screens/UIPause.h"
#include "screens/UIStageSelect.h"
#include "screens/UITransition.h"
#include "screens/UIVFX.h"
#include "screens/UIWin.h"

using namespace platform;
using S = UISTATE;

namespace {
// Takes the controller of the screen into the front's field `Field` (a Ref of the controller).
template <auto Field>
bool Take(UIManager& ui, SceneObject* o) {
    using RefType = std::remove_cvref_t<decltype(ui.*Field)>;
    using Controller = std::remove_pointer_t<decltype(std::declval<RefType>().Get())>;
    // The controller type is deduced from the field, so a row names only the field and cannot pair
    // it with another class.
    Controller* c = o ? o->GetComponent<Controller>() : nullptr;
    // Written even when c is null, so the field does not keep a controller from an earlier
    // creation.
    ui.*Field = RefType(c);
    return c != nullptr;
}

// Wires the buttons of the controller in the front's field `Field`.
template <auto Field>
void Wire(UIManager& ui) {
    // The controller of a screen that is not required may be absent; its wiring is then passed
    // over.
    if (auto* controller = (ui.*Field).Get()) controller->Init();
}

// Runs on every state change, even while the display is hidden, so its text is already current
// when a later state shows it.
void RefreshCash(UIManager& ui) {
    if (UICash* cash = ui.uiCash.Get()) cash->SetCashText();
}

void CashShown(UIManager& ui, UISTATE state, UISTATE from) {
    // Back from the pause the display comes in again; elsewhere it is simply there.
    if (state == S::MAINMENU || (state == S::GAMEPLAY && from == S::PAUSE)) UIManager::PlayOn(ui.UICash.Get(), "Enter");
}

void LevelShown(UIManager& ui, UISTATE state, UISTATE /*from*/) {
    // GAMEPLAY shows the label too, but makes no call here, so the label keeps what it had.
    if (state == S::MAINMENU)
        if (UILevel* level = ui.uiLevel.Get()) level->SetText("Enter");
}

void HudShown(UIManager& ui, UISTATE /*state*/, UISTATE from) {
    // A resumed stage keeps its HUD as it was; any other entry starts it afresh.
    if (from != S::PAUSE)
        if (UIGameplay* hud = ui.uiGameplay.Get()) hud->ResetUIGameplay();
}

void WinShown(UIManager& ui, UISTATE, UISTATE) {
    if (UIWin* win = ui.uiWin.Get()) win->ResetUIWin();
}

void LoseShown(UIManager& ui, UISTATE, UISTATE) {
    if (UILose* lose = ui.uiLose.Get()) lose->ResetUILose();
}

// Runs before the screens switch: a win at level 4 has already stored 5 when WinShown runs, so
// code there that reads Level() sees the next stage. Each entry into WIN raises the level once
// more, so a stage must enter it only once.
void RaiseLevel(UIManager& ui) { ui.SetLevel(SaturatingAdd(ui.Level(), 1)); }
// Runs before the switch, so the layout is done by the time the stage select is shown.
void LayOutStageSelect(UIManager& ui) { ui.StageSelectLayout(); }

// As an after hook this runs once GAMEPLAY's screens are switched and the HUD is reset, so WIN is
// requested after the row loop has finished and not in the middle of it.
void OnToWinWhenWon(UIManager& ui) {
    // A stage won during the exit animation that led here goes straight on to its win screen.
    if (ui.isWin) ui.SetUIState(S::WIN);
}

// One bit per state value: MAINMENU is 1 and GAMEPLAY is 2, so the mask is 2 + 4 = 6.
constexpr StateMask PLAYING = StatesOf({S::MAINMENU, S::GAMEPLAY});

// Hooks run in row order as well, so moving a row changes more than its drawing depth. An entry
// left out takes ScreenRow's default: no controller check, not required, hidden after creation, in
// no mask. UIRaycast, Transition and UIFade name no states, so a state change neither shows nor
// hides them and that is left to other code. UITutorial is hidden on every change but never shown
// from here.
constexpr ScreenRow SCREENS[] = {
    // Drawn behind every other screen.
    {.templateName = "UIMainMenu",
     .screen = &UIManager::UIMainMenu,
     .required = true,
     .siblingIndex = 0,
     .hiddenOnEveryChange = true,
     .shownIn = StatesOf({S::MAINMENU})},
    {.templateName = "UISetting",
     .screen = &UIManager::UISetting,
     .required = true,
     .hiddenOnEveryChange = true,
     .shownIn = StatesOf({S::SETTING})},
    {.templateName = "StageSelection",
     .screen = &UIManager::UIStageSelect,
     .takeController = Take<&UIManager::uiStageSelect>,
     .required = true,
     .created = ScreenDirector::CreateStageButtons,
     .shownIn = StatesOf({S::STAGESELECT})},
    {.templateName = "UITutorial", .screen = &UIManager::UITutorial, .hiddenOnEveryChange = true},
    {.templateName = "UIGameplay",
     .screen = &UIManager::UIGameplay,
     .takeController = Take<&UIManager::uiGameplay>,
     .required = true,
     .wire = Wire<&UIManager::uiGameplay>,
     .hiddenOnEveryChange = true,
     .shownIn = StatesOf({S::GAMEPLAY}),
     .shown = HudShown},
    {.templateName = "UIRaycast", .screen = &UIManager::UIRaycast},
    {.templateName = "Transition",
     .screen = &UIManager::transition,
     .takeController = Take<&UIManager::uiTransition>,
     .required = true},
    {.templateName = "UIPause",
     .screen = &UIManager::UIPause,
     .takeController = Take<&UIManager::uiPause>,
     .required = true,
     .wire = Wire<&UIManager::uiPause>,
     .hiddenOnEveryChange = true,
     .shownIn = StatesOf({S::PAUSE}),
     .hiddenIn = StatesOf({S::WIN, S::LOSE})},
    {.templateName = "UIWin",
     .screen = &UIManager::UIWin,
     .takeController = Take<&UIManager::uiWin>,
     .required = true,
     .wire = Wire<&UIManager::uiWin>,
     .shownIn = StatesOf({S::WIN}),
     .hiddenIn = StatesOf({S::MAINMENU}),
     .shown = WinShown},
    {.templateName = "UILeaveConfirm",
     .screen = &UIManager::UILeaveConfirm,
     .takeController = Take<&UIManager::uiLeaveConfirm>,
     .required = true,
     .wire = Wire<&UIManager::uiLeaveConfirm>,
     .hiddenOnEveryChange = true,
     .shownIn = StatesOf({S::LEAVECONFIRM})},
    {.templateName = "UILose",
     .screen = &UIManager::UILose,
     .takeController = Take<&UIManager::uiLose>,
     .required = true,
     .wire = Wire<&UIManager::uiLose>,
     .shownIn = StatesOf({S::LOSE}),
     .hiddenIn = StatesOf({S::MAINMENU}),
     .shown = LoseShown},
    {.templateName = "UIShop",
     .screen = &UIManager::UIShop,
     .required = true,
     .hiddenOnEveryChange = true,
     .shownIn = StatesOf({S::SHOP})},
    {.templateName = "UICash",
     .screen = &UIManager::UICash,
     .takeController = Take<&UIManager::uiCash>,
     .required = true,
     .refresh = RefreshCash,
     .shownIn = PLAYING | StatesOf({S::WIN, S::LOSE, S::SHOP}),
     .hiddenIn = StatesOf({S::LEAVECONFIRM, S::PAUSE, S::SETTING}),
     .shown = CashShown},
    {.templateName = "UILevel",
     .screen = &UIManager::UILevel,
     .takeController = Take<&UIManager::uiLevel>,
     .required = true,
     .shownIn = PLAYING,
     .hiddenIn = StatesOf({S::WIN, S::LOSE, S::LEAVECONFIRM, S::STAGESELECT}),
     .shown = LevelShown},
    {.templateName = "UIVFX",
     .screen = &UIManager::UIVFX,
     .takeController = Take<&UIManager::uiVFX>,
     .shownAtStart = true},
    {.templateName = "UIInGameShop", .screen = &UIManager::UIInGameShop, .hiddenIn = StatesOf({S::WIN})},
    {.templateName = "UIFade",
     .screen = &UIManager::UIFade,
     .takeController = Take<&UIManager::uiFade>,
     .required = true},
};

// Entries left out are false or null, so entering LOADING or SHOP only switches screens. GAMEPLAY
// alone sets the gameplay flag; since LeaveState clears it first, every other state stops play,
// and coming back from PAUSE sets it again.
constexpr StateRow STATES[] = {
    {.state = S::LOADING},
    {.state = S::MAINMENU, .cpVideo = true, .banner = true},
    {.state = S::GAMEPLAY, .gameplay = true, .after = OnToWinWhenWon},
    {.state = S::WIN, .banner = true, .before = RaiseLevel},
    {.state = S::LOSE, .banner = true},
    {.state = S::LEAVECONFIRM, .banner = true},
    {.state = S::SHOP},
    {.state = S::PAUSE, .banner = true},
    {.state = S::SETTING, .banner = true},
    {.state = S::STAGESELECT, .before = LayOutStageSelect},
};

// Evaluated by the compiler. Enter uses the state's number as an index, so two swapped rows would
// give each state the other's banner and hooks.
constexpr bool StatesInOrder() {
    for (size_t i = 0; i < std::size(STATES); ++i)
        if (static_cast<size_t>(STATES[i].state) != i) return false;
    // The loop alone would accept a table that stops short; the count catches a UISTATE value
    // added without a row.
    return std::size(STATES) == UISTATE_COUNT;
}
static_assert(StatesInOrder(), "one state row per UISTATE, in its order");
}  // namespace

// The span views a constant array that lives as long as the program, so a row may be held by
// reference across a co_await, as CreateScreen does.
std::span<const ScreenRow> ScreenRows() { return SCREENS; }

// The size of this span is also the bound by which Enter rejects a value that is no state.
std::span<const StateRow> StateRows() { return STATES; }
