/*
 * Drives the screens from two constant tables: it creates the templates one by one at start-up,
 * wires them, and on a state change first clears the old state's flags, banner and screens, then
 * applies the new state's row. Rows carry member pointers and hooks, so results land in
 * UIManager's fields and screen-specific work runs without this code knowing the screen.
 * CreateScreens has to finish before WireScreens and Enter can reach the controllers, because both
 * work through those fields.
 */
#include "screens/ScreenDirector.h"

#include <string>

#include "core/GameState.h"
#include "core/log/Vantor.h"
#include "platform/device/Screen.h"
#include "platform/loop/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/ScreenTable.h"
#include "screens/StageButton.h"
#include "screens/StageOrganizer.h"
#include "screens/UILoading.h"
#include "screens/UIManager.h"
#include "screens/UIStageSelect.h"

using namespace platform;

Task ScreenDirector::CreateScreens() {
    Transform* root = ui_.canvas.Get();
    if (!root) Vantor::LogError("UIManager: no UI root (canvas); the screens are created at the scene root");
    SceneObject* loading = ui_.UILoading.Get();
    ui_.uiLoading = Ref<::UILoading>(loading ? loading->GetComponent<::UILoading>() : nullptr);
    if (loading) loading->GetTransform().SetSiblingIndex(1);
    missing_.clear();
    // Awaiting each row before the next keeps the sibling order in step with the table and lets a
    // created hook rely on the screens of earlier rows.
    for (const ScreenRow& row : ScreenRows()) co_await CreateScreen(row, root);
    if (::UILoading* l = ui_.uiLoading.Get()) l->SetLoadingValue(0.5f);
    // Without these the game would wait for ever for a screen that never comes.
    if (!missing_.empty()) Application::Fail("screen template(s) missing or without their controller: " + missing_);
}

Task ScreenDirector::CreateScreen(const ScreenRow& row, Transform* root) {
    // The callback captures by reference, which holds because this coroutine awaits the load and
    // so keeps its frame alive until the callback has run.
    co_await UIManager::Load(
        std::string(UIManager::UI_PATH) + row.templateName,
        [&](SceneObject* o) {
            ui_.*row.screen = Ref<SceneObject>(o);
            // Called even when o is null, so that the hook can empty the controller field. A row
            // without a hook counts as controlled.
            const bool controlled = !row.takeController || row.takeController(ui_, o);
            if (row.required && !(o && controlled))
                missing_ += (missing_.empty() ? "" : ", ") + std::string(UIManager::UI_PATH) + row.templateName;
            if (!o) return;
            if (row.siblingIndex >= 0) o->GetTransform().SetSiblingIndex(row.siblingIndex);
            if (!row.shownAtStart) o->SetActive(false);
        },
        root);
    if (row.created) co_await row.created(ui_);
}

Task ScreenDirector::CreateStageButtons(UIManager& ui) {
    ui.stageOrganizer = Ref<StageOrganizer>(ui.GetComponent<StageOrganizer>());
    if (!ui.stageOrganizer) ui.stageOrganizer = Ref<StageOrganizer>(ui.GetSceneObject().AddComponent<StageOrganizer>());
    co_await ui.stageOrganizer->PreLoad();

    size_t page = 0;
    ui.levelStage = 0;
    const size_t entries = ui.stageOrganizer ? ui.stageOrganizer->levelList.size() : 0;
    for (size_t e = 0; e < entries; ++e) {
        ::UIStageSelect* select = ui.uiStageSelect.Get();
        // Stays null when there is no stage select or it has too few pages; the loop then ends
        // rather than creating buttons without a page.
        Transform* pageRoot = select && page < select->panelStage.size() ? select->panelStage[page].Get() : nullptr;
        if (!pageRoot) {
            Vantor::LogError("UIManager: the stage select has no page " + std::to_string(page) + " for stage " +
                             std::to_string(e + 1));
            break;
        }
        co_await UIManager::Load(
            std::string(UIManager::UI_PATH) + "StageButton",
            [&](SceneObject* o) {
                ui.stageBtnObj = Ref<SceneObject>(o);
                StageButton* b = o ? o->GetComponent<StageButton>() : nullptr;
                StageOrganizer* organizer = ui.stageOrganizer.Get();
                // The load may finish in a later frame, so the organizer and its list are checked
                // again before the entry is read.
                if (!b || !organizer || e >= organizer->levelList.size()) return;
                const ::Level& entry = organizer->levelList[e];
                // levelStage is still this button's zero-based slot here; it moves on only after
                // the load.
                if (ui.levelStage < static_cast<int>(ui.stageBtn.size()))
                    ui.stageBtn[ui.levelStage] = Ref<StageButton>(b);
                if (select) select->stage.emplace_back(b);
                if (Text* t = b->levelText.Get()) t->SetText(std::to_string(entry.levelText));
                b->level = entry.levelText;
                if (Button* button = b->unlocked.Get()) button->SetInteractable(entry.isUnlock);
            },
            pageRoot);
        // Counted even when the template did not load, so slots and pages stay matched to the list
        // entries. With nine to a page, levelStage is 9 after the ninth button, 9 % 9 is 0, and
        // entry 9 opens page 1.
        ++ui.levelStage;
        if (ui.levelStage % UIStageSelect::PER_PAGE == 0) ++page;
    }
    if (::UILoading* l = ui.uiLoading.Get()) l->SetLoadingValue(0.2f);
}

void ScreenDirector::WireScreens() {
    for (const ScreenRow& row : ScreenRows())
        if (row.wire) row.wire(ui_);
}

void ScreenDirector::Enter(UISTATE nextState) {
    // Read before any hook runs, because the shown hooks need to know which state is being left.
    const UISTATE from = ui_.currState;
    LeaveState();
    ui_.stateLog.push_back({nextState, Time::RealTime()});
    const auto states = StateRows();
    // A negative value becomes a very large size_t, so the single bound check below rejects it
    // too.
    const auto index = static_cast<size_t>(nextState);
    if (index >= states.size()) return;  // not a state: everything stays hidden
    const StateRow& state = states[index];
    if (state.cpVideo) ui_.ShowCPVideo();
    if (state.banner) ui_.ShowBanner();
    if (state.gameplay) GameState::Instance()->isGameplay = true;
    if (state.before) state.before(ui_);
    SwitchScreens(nextState, from);
    if (state.after) state.after(ui_);
}

// Resets to a neutral state whichever state is being left; Enter then turns on only what the new
// row asks for, so no flag or banner carries over.
void ScreenDirector::LeaveState() {
    GameState* gs = GameState::Instance();
    ui_.HideBanner();
    ui_.HideCPVideo();
    gs->isGameplay = false;
    for (const ScreenRow& row : ScreenRows())
        if (row.refresh) row.refresh(ui_);
    for (const ScreenRow& row : ScreenRows())
        if (row.hiddenOnEveryChange) UIManager::Show((ui_.*row.screen).Get(), false);
    gs->cantPause = false;
}

// shownIn is tested first and wins if a state is in both masks. A state in neither mask leaves the
// screen as LeaveState left it: entering STAGESELECT, for example, keeps the cash display shown or
// hidden as it was.
void ScreenDirector::SwitchScreens(UISTATE nextState, UISTATE from) {
    for (const ScreenRow& row : ScreenRows()) {
        SceneObject* screen = (ui_.*row.screen).Get();
        if (InStates(row.shownIn, nextState)) {
            UIManager::Show(screen, true);
            if (row.shown) row.shown(ui_, nextState, from);
        } else if (InStates(row.hiddenIn, nextState)) {
            UIManager::Show(screen, false);
        }
    }
}
