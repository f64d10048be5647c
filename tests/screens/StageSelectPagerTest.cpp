// The stage select's pager over the real template: it opens on the highlighted stage's page and
// its arrows turn the pages; a stage past the saved level stays locked on any page.
#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIScrollSnapping.h"
#include "screens/ScreensWorld.h"
#include "screens/StageButton.h"
#include "screens/UIStageSelect.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

// Finds the page whose stored position equals the container's x exactly. Between two pages nothing
// matches and the result is -1, so a caller must let the slide finish first.
int ShownPage(const UIScrollSnapping& pager) {
    const float x = pager.container->AnchoredPosition().x;
    for (int i = 0; i < static_cast<int>(pager.pagePos.size()); ++i)
        if (pager.pagePos[i].x == x) return i;
    return -1;
}

// With nine stages to a page, the page is (stage - 1) / 9 rounded down: 9 gives 0, 10 gives 1 and
// 19 gives 2. Level 40 highlights the last stage, 20, which is also on page 2.
TEST(StageSelectPager, OpensOnTheHighlightedStagesPage) {
    struct Case {
        int level, page;
    } cases[] = {{1, 0}, {9, 0}, {10, 1}, {12, 1}, {19, 2}, {40, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ScreensWorld w;
        w.ui->SetLevel(c.level);
        w.ui->SetUIState(UISTATE::STAGESELECT);
        w.Frames(1);
        UIScrollSnapping* pager = w.ui->uiStageSelect->pager.Get();
        ASSERT_TRUE(pager);
        EXPECT_EQ(pager->pageCount, 3);
        EXPECT_EQ(pager->currentPage, c.page);
        // Checks the container's real position as well as the pager's own page number, since one
        // could change without the other.
        EXPECT_EQ(ShownPage(*pager), c.page);
    }
}

TEST(StageSelectPager, PageTwoShowsStageTwelveLockedAndStageThreeStaysPlayable) {
    ScreensWorld w;
    w.InitScreens();
    w.ui->SetLevel(7);
    w.ui->SetUIState(UISTATE::STAGESELECT);
    w.Frames(1);
    UIScrollSnapping* pager = w.ui->uiStageSelect->pager.Get();
    ASSERT_TRUE(pager && pager->next && pager->prev);
    pager->next->Press();
    // Gives the slide time to come to rest exactly on the page.
    w.Frames(120);
    EXPECT_EQ(ShownPage(*pager), 1);
    StageButton& twelve = *w.ui->stageBtn[11];
    // Index 11 is stage 12, and (12 - 1) / 9 gives page 1.
    EXPECT_EQ(twelve.GetTransform().Parent(), &w.ui->uiStageSelect->panelStage[1]->GetTransform());
    EXPECT_FALSE(twelve.unlocked->Interactable());
    EXPECT_TRUE(twelve.locked->ActiveSelf());
    pager->prev->Press();
    w.Frames(120);
    EXPECT_EQ(ShownPage(*pager), 0);
    w.ui->stageBtn[2]->unlocked->Press();
    EXPECT_EQ(w.ui->levelSelected, 3);
    w.ui->uiStageSelect->playGame->Press();
    EXPECT_EQ(w.ui->latestLevel, 3);
    EXPECT_TRUE(w.ui->isStageSelect);
}

}  // namespace
