#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shop/UIMainMenu.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;

namespace {

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* o = world.FromJson(R"({"name": "Canvas", "components": [
            {"type": "RectTransform"}, {"type": "Canvas"},
            {"type": "UIMainMenu", "playButton": "Menu/Play", "buttonLabel": "Menu/Play/Label",
             "levelText": "Menu/Level", "infoText": "Info", "menuRoot": "Menu"}],
          "children": [
            {"name": "Info", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "Menu", "components": [{"type": "RectTransform"}], "children": [
              {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
              {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
               "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})");
        ASSERT_TRUE(o);
        menu = o->GetComponent<UIMainMenu>();
        world.Frames(1);
    }
    GameWorld world;
    UIMainMenu* menu = nullptr;
};

TEST_F(MenuFixture, PlayStartsTheRunOnlyOnceTheCharacterStands) {
    world.ui->SetUIState(UISTATE::MAINMENU);
    world.Frames(1);  // the menu shows itself
    ASSERT_TRUE(menu->menuRoot->ActiveSelf());
    world.player->GetSceneObject().SetActive(false);  // the stage is still building
    menu->playButton->Press();
    EXPECT_EQ(world.ui->currState, UISTATE::MAINMENU);
    world.player->GetSceneObject().SetActive(true);
    menu->playButton->Press();
    EXPECT_EQ(world.ui->currState, UISTATE::GAMEPLAY);
    EXPECT_TRUE(world.run->isPlaying);
    world.Frames(1);
    EXPECT_FALSE(menu->menuRoot->ActiveSelf());
}

TEST_F(MenuFixture, ContinuePaysOutTheStageGemsAndReturnsToTheMenu) {
    struct Case {
        UISTATE end;
        int levelAfter;
    } cases[] = {{UISTATE::WIN, 2}, {UISTATE::LOSE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        world.ui->SetLevel(1);
        world.ui->SetCash(20);
        world.ui->tempCash = 30;
        if (c.end == UISTATE::WIN)
            world.ui->WinGame();
        else
            world.ui->LoseGame();
        world.Frames(1);
        EXPECT_TRUE(menu->menuRoot->ActiveSelf());
        EXPECT_EQ(menu->buttonLabel->text, "CONTINUE");
        EXPECT_NE(menu->infoText->text.find("+30 gems"), std::string::npos);
        menu->playButton->Press();
        EXPECT_EQ(world.ui->Cash(), 50);
        EXPECT_EQ(world.ui->tempCash, 0);
        EXPECT_EQ(world.ui->currState, UISTATE::MAINMENU);
        EXPECT_EQ(world.ui->Level(), c.levelAfter);
        world.Frames(1);
        EXPECT_EQ(menu->buttonLabel->text, "PLAY");
        EXPECT_EQ(menu->levelText->text, "Level " + std::to_string(c.levelAfter));
    }
}

}  // namespace
