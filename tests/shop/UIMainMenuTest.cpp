// The main menu over the real template: play waits for the stage to stand, the other buttons
// switch the screen state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/device/Screen.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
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

// The runner, standing at the start with the follow camera behind it (the start scene's lens
// and angles, 12 behind and 3 on, 5 up, in the desktop window), is covered by none of the
// menu's pictures, panels or buttons; only the shades, which span the screen's width, lie over it.
TEST(MainMenu, TheRunnerStandsClearOfTheMenu) {
    ScreensWorld w;
    Screen::SetSize(540, 960);
    w.ui->SetUIState(UISTATE::MAINMENU);
    w.Frames(2);
    Camera* cam = Camera::Main();
    ASSERT_TRUE(cam && w.player);
    cam->fieldOfView = 50;
    // The start scene's angles; the follow puts the lens 12 behind along its own heading, 3 on.
    const float yaw = glm::radians(82.0f);
    cam->GetTransform().SetEulerAngles({13, 82, 0});
    cam->GetTransform().SetPosition({3 - 12 * std::sin(yaw), 5, -12 * std::cos(yaw)});
    w.player->GetTransform().SetPosition({0, 0, 0});
    Rect runner{};
    bool first = true;
    for (float x : {-0.3f, 0.3f})
        for (float y : {0.0f, 1.8f})
            for (float z : {-0.15f, 0.15f}) {
                const Vec3 s = cam->WorldToScreenPoint({x, y, z});
                const Rect p{s.x, s.y, 0, 0};
                if (first) runner = p;
                const float x0 = std::min(runner.x, p.x), y0 = std::min(runner.y, p.y);
                const float x1 = std::max(runner.x + runner.width, p.x), y1 = std::max(runner.y + runner.height, p.y);
                runner = {x0, y0, x1 - x0, y1 - y0};
                first = false;
            }
    ASSERT_GT(runner.width, 10);
    ASSERT_GT(runner.height, 50);
    ASSERT_TRUE(runner.y > 0 && runner.y + runner.height < 960) << "the runner is on screen";
    int checked = 0;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.ActiveSelf()) return;
        auto* rect = o.GetComponent<RectTransform>();
        if (rect && o.GetComponent<Image>()) {
            const Rect r = rect->ScreenRect();
            if (r.width < 540 - 1) {
                ++checked;
                const bool apart = r.x + r.width <= runner.x || runner.x + runner.width <= r.x ||
                                   r.y + r.height <= runner.y || runner.y + runner.height <= r.y;
                EXPECT_TRUE(apart) << o.Name() << " covers the runner: " << r.x << "," << r.y << " " << r.width << "x"
                                   << r.height << " runner " << runner.x << "," << runner.y << " " << runner.width
                                   << "x" << runner.height;
            }
        }
        for (int i = 0; i < o.GetTransform().ChildCount(); ++i) walk(o.GetTransform().GetChild(i)->GetSceneObject());
    };
    walk(*w.ui->UIMainMenu.Get());
    EXPECT_GT(checked, 5);
}

}  // namespace
