// The main menu over the real template: play waits for the stage to stand, the other buttons
// switch the screen state.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "screens/ScreensWorld.h"
#include "shop/UIMainMenu.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

TEST(MainMenu, PlayStartsTheRunOnlyOnceTheCharacterStands) {
    ScreensWorld w;
    w.ui->SetUIState(UISTATE::MAINMENU);
    w.Frames(1);  // the menu binds its buttons
    UIMainMenu* menu = w.ui->UIMainMenu->GetComponent<UIMainMenu>();
    ASSERT_TRUE(menu && menu->play);
    w.player->GetSceneObject().SetActive(false);  // the stage is still building
    menu->play->Press();
    EXPECT_FALSE(w.run->isPlaying);
    w.player->GetSceneObject().SetActive(true);
    menu->play->Press();
    EXPECT_TRUE(w.run->isPlaying);
    EXPECT_TRUE(w.ui->IsGameplay());  // at once, before the menu's exit ends
    w.RealSeconds(0.6);
    EXPECT_EQ(w.ui->currState, UISTATE::GAMEPLAY);
    EXPECT_FALSE(w.Shown(w.ui->UIMainMenu));
    EXPECT_TRUE(w.Shown(w.ui->UIGameplay));
}

TEST(MainMenu, ShopSettingsAndStageSelectButtonsSwitchAtOnce) {
    ScreensWorld w;
    w.ui->SetUIState(UISTATE::MAINMENU);
    w.Frames(1);
    UIMainMenu* menu = w.ui->UIMainMenu->GetComponent<UIMainMenu>();
    struct Case {
        Button* button;
        UISTATE state;
    } cases[] = {{menu->skin.Get(), UISTATE::SHOP},
                 {menu->setting.Get(), UISTATE::SETTING},
                 {menu->stageSelect.Get(), UISTATE::STAGESELECT}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.button);
        w.ui->SetUIState(UISTATE::MAINMENU);
        w.Frames(1);
        c.button->Press();
        EXPECT_EQ(w.ui->currState, c.state);
    }
}

}  // namespace
