// The screen table against the screens the game ships and against the screen states: every
// state has its row, every row's template loads with its controller, and each state shows the
// screens the state machine describes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Template.h"
#include "screens/ScreenTable.h"
#include "screens/ScreensWorld.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

TEST(ScreenTable, EveryStateHasItsRowAndEveryRowsTemplateLoadsWithItsController) {
    const auto states = StateRows();
    ASSERT_EQ(states.size(), UISTATE_COUNT);
    for (size_t i = 0; i < UISTATE_COUNT; ++i) {
        const auto state = static_cast<UISTATE>(i);
        SCOPED_TRACE(UIStateName(state));
        EXPECT_EQ(states[i].state, state);
        // The loading screen belongs to the start scene; every other state shows a screen of the table.
        bool shown = false;
        for (const ScreenRow& row : ScreenRows()) shown = shown || InStates(row.shownIn, state);
        EXPECT_EQ(shown, state != UISTATE::LOADING);
    }

    ScreensWorld w;
    ASSERT_TRUE(w.preloaded());
    std::set<std::string> names;
    for (const ScreenRow& row : ScreenRows()) {
        ASSERT_NE(row.templateName, nullptr);
        SCOPED_TRACE(row.templateName);
        EXPECT_TRUE(names.insert(row.templateName).second) << "listed twice";
        const std::string path = std::string(UIManager::UI_PATH) + row.templateName;
        EXPECT_TRUE(Engine::Current()->GetResources().Load<Template>(path)) << path;
        SceneObject* screen = (w.ui->*row.screen).Get();
        ASSERT_TRUE(screen);
        if (row.takeController) {
            EXPECT_TRUE(row.takeController(*w.ui, screen)) << "no controller";
        }
    }
}

TEST(ScreenTable, EachStateShowsItsScreensAndHidesTheRest) {
    ScreensWorld w;
    ASSERT_TRUE(w.preloaded());
    w.InitScreens();
    UIManager* ui = w.ui;
    const std::map<std::string, const Ref<SceneObject>*> screens{
        {"menu", &ui->UIMainMenu},      {"setting", &ui->UISetting}, {"select", &ui->UIStageSelect},
        {"tutorial", &ui->UITutorial},  {"hud", &ui->UIGameplay},    {"blocker", &ui->UIRaycast},
        {"curtain", &ui->transition},   {"pause", &ui->UIPause},     {"win", &ui->UIWin},
        {"leave", &ui->UILeaveConfirm}, {"lose", &ui->UILose},       {"shop", &ui->UIShop},
        {"cash", &ui->UICash},          {"level", &ui->UILevel},     {"vfx", &ui->UIVFX},
        {"offer", &ui->UIInGameShop},   {"fade", &ui->UIFade}};
    // Entered from the main menu (the stage select closed): what is up afterwards.
    const struct {
        UISTATE state;
        std::set<std::string> shown;
    } cases[] = {
        {UISTATE::LOADING, {"cash", "level", "vfx"}},
        {UISTATE::MAINMENU, {"menu", "cash", "level", "vfx"}},
        {UISTATE::GAMEPLAY, {"hud", "cash", "level", "vfx"}},
        {UISTATE::WIN, {"win", "cash", "vfx"}},
        {UISTATE::LOSE, {"lose", "cash", "vfx"}},
        {UISTATE::LEAVECONFIRM, {"leave", "vfx"}},
        {UISTATE::SHOP, {"shop", "cash", "level", "vfx"}},
        {UISTATE::PAUSE, {"pause", "level", "vfx"}},
        {UISTATE::SETTING, {"setting", "level", "vfx"}},
        {UISTATE::STAGESELECT, {"select", "cash", "vfx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UIStateName(c.state));
        ui->isWin = false;
        ui->SetUIState(UISTATE::MAINMENU);
        ui->UIStageSelect->SetActive(false);
        ui->SetUIState(c.state);
        EXPECT_EQ(ui->currState, c.state);
        for (const auto& [name, screen] : screens) EXPECT_EQ((*screen)->ActiveSelf(), c.shown.count(name) == 1) << name;
    }
}

}  // namespace
