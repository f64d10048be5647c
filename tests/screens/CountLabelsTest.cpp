// Every number the screens show keeps to one line inside its box, up to the largest balance:
// a label shrinks to fit (down to its minimum size) and never wraps.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/UserData.h"
#include "platform/ui/Text.h"
#include "screens/ScreensWorld.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

TEST(CountLabels, TheLargestBalanceFitsOnOneLineInEveryBox) {
    ScreensWorld w;
    const std::string most = std::to_string(UserData::MAX_CASH);
    ASSERT_EQ(most.size(), 10u);
    struct Case {
        Ref<SceneObject> UIManager::*screen;
        const char* path;
        std::string prefix, suffix;  // around the number, as the screen writes it
    } cases[] = {
        {&UIManager::UIWin, "Panel/Kills/Value", "X", ""},
        {&UIManager::UIWin, "Panel/Gems/Value", "X", ""},
        {&UIManager::UIWin, "Claim/Label", "Claim: ", " Gems"},
        {&UIManager::UIWin, "Panel/Level", "Lv ", ""},
        {&UIManager::UILose, "Panel/Kills/Value", "X", ""},
        {&UIManager::UILose, "NoThanks/Label", "Claim: ", " Gem"},
        {&UIManager::UILose, "Panel/Level", "Lv ", ""},
        {&UIManager::UICash, "Value", "", ""},
        {&UIManager::UILevel, "Text", "Level ", ""},
        {&UIManager::UIShop, "Buy/Label", "BUY ", ""},
        {&UIManager::UIShop, "Panel/ItemTemplate/Price/Value", "", ""},
        {&UIManager::UIShop, "Panel/Stats/Damage/Value", "DAMAGE ", ""},
        {&UIManager::UIShop, "Panel/Stats/Ammo/Value", "AMMO ", ""},
        {&UIManager::UIInGameShop, "Cards/Offer1/Price", "", ""},
    };
    for (const Case& c : cases) {
        SceneObject* screen = (w.ui->*c.screen).Get();
        ASSERT_TRUE(screen) << c.path;
        SCOPED_TRACE(screen->Name() + "/" + c.path);
        Transform* at = screen->GetTransform().Find(c.path);
        Text* label = at ? at->GetSceneObject().GetComponent<Text>() : nullptr;
        ASSERT_TRUE(label);
        // Short numbers keep the label's own size; from three digits to ten the label shrinks
        // where it must, and every one stays a single line inside the box.
        for (const std::string& n : {std::string("0"), std::string("338"), std::string("123456"), most}) {
            SCOPED_TRACE(n);
            label->SetText(c.prefix + n + c.suffix);
            const TextLayout& layout = label->Layout(1.0f);
            EXPECT_EQ(layout.totalLines, 1);
            EXPECT_TRUE(layout.fits);
            if (n == "0") {
                EXPECT_EQ(label->FontSizeUsed(), label->fontSize);
            }
        }
    }
}

}  // namespace
