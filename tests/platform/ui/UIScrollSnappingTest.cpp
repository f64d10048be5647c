// The pager over a real scroll view, driven by drags through the event system: page layout from
// the view's width, clamping, easing that ends exactly on the page, one page per drag in its
// direction, the arrows, and the dots following the current page.
#include <gtest/gtest.h>

#include <vector>

#include "UITestScene.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIScrollSnapping.h"

namespace uitest {
namespace {

// The middle of the 1080 x 1920 screen, which lies inside the view whatever width Build gives it.
const Vec2 kCentre(540, 960);

// Each test has to call Build first, since the pointers are null and the page list is empty until
// then.
class Pager : public UIScene {
protected:
    // A view `width` wide at the centre of the screen with three pages, three dots and arrows.
    void Build(float width) {
        // Objects refer to each other by paths below the canvas. The scroll view has unrestricted
        // movement and no inertia, so after a release it neither pulls the content back nor lets
        // it coast, and the pager alone decides where the content goes.
        SceneObject* root = world.FromJson(R"({
          "name": "Canvas",
          "components": [{"type": "RectTransform"}, {"type": "CanvasScaler"}, {"type": "Canvas"}],
          "children": [
            {"name": "View",
             "components": [
               {"type": "RectTransform", "sizeDelta": [720, 600]},
               {"type": "Image", "color": [1, 1, 1, 0.2]},
               {"type": "RectMask2D"},
               {"type": "ScrollRect", "content": "View/Pages", "vertical": false, "movementType": "Unrestricted",
                "inertia": false},
               {"type": "UIScrollSnapping", "currPage": ["Dots/D1", "Dots/D2", "Dots/D3"], "next": "Next",
                "prev": "Prev"}],
             "children": [{"name": "Pages", "components": [{"type": "RectTransform", "sizeDelta": [720, 600]}],
               "children": [
                 {"name": "P1", "components": [{"type": "RectTransform", "sizeDelta": [700, 500]}]},
                 {"name": "P2", "components": [{"type": "RectTransform", "sizeDelta": [700, 500]}]},
                 {"name": "P3", "components": [{"type": "RectTransform", "sizeDelta": [700, 500]}]}]}]},
            {"name": "Dots", "components": [{"type": "RectTransform", "anchoredPosition": [0, -500]}],
             "children": [
               {"name": "D1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
               {"name": "D2", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
               {"name": "D3", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
            {"name": "Next", "components": [{"type": "RectTransform", "anchoredPosition": [400, -700]},
                                            {"type": "Image"}, {"type": "Button"}]},
            {"name": "Prev", "components": [{"type": "RectTransform", "anchoredPosition": [-400, -700]},
                                            {"type": "Image"}, {"type": "Button"}]}]
        })");
        // A failed ASSERT returns from Build only, not from the test that called it.
        ASSERT_NE(root, nullptr);
        SceneObject& view = root->GetTransform().Find("View")->GetSceneObject();
        // The width is set before the first frame, so the pager lays out its pages for the final
        // width.
        view.GetComponent<RectTransform>()->SetSizeDelta({width, 600});
        pager = view.GetComponent<UIScrollSnapping>();
        ASSERT_NE(pager, nullptr);
        // Index 0 is the sprite for the other pages and index 1 the one for the current page;
        // LitDot looks for the latter.
        pager->pageImg = {other, current};
        content = view.GetComponent<ScrollRect>()->content.Get();
        ASSERT_NE(content, nullptr);
        for (const char* p : {"View/Pages/P1", "View/Pages/P2", "View/Pages/P3"})
            pages.push_back(root->GetTransform().Find(p)->GetSceneObject().GetComponent<RectTransform>());
        world.Frames(1);
    }
    // Long enough for the easing to finish, which EasingEndsExactlyOnTheClampedPage checks through
    // isLerp.
    void Settle() { world.Frames(120); }
    // The page whose dot shows the current sprite, -1 unless exactly one does.
    int LitDot() const {
        // The count is kept apart from the index so that two lit dots give -1 and not the later of
        // the two.
        int lit = -1, count = 0;
        for (int i = 0; i < static_cast<int>(pager->currPage.size()); ++i)
            if (pager->currPage[i]->sprite == current) {
                lit = i;
                ++count;
            }
        return count == 1 ? lit : -1;
    }
    // A horizontal drag across the view's centre by `dx` pixels, in steps of 20.
    void Swipe(float dx) {
        std::vector<Vec2> path;
        // The distance has to be at least 20 either way, because the step count divides the path.
        // A drag of -260 makes 13 moves.
        const int steps = static_cast<int>(std::abs(dx) / 20.0f);
        for (int i = 0; i <= steps; ++i) path.push_back(kCentre + Vec2(dx * static_cast<float>(i) / steps, 0));
        In().PointerDown(path.front());
        world.Frames(1);
        for (size_t i = 1; i < path.size(); ++i) {
            In().PointerMove(path[i]);
            // Each move gets a frame of its own, so the event system sees a gradual drag and not
            // one jump.
            world.Frames(1);
        }
        In().PointerUp(path.back());
        world.Frames(1);
    }

    // The sprites are told apart by pointer, so two empty textures are enough.
    std::shared_ptr<Texture> other = std::make_shared<Texture>(), current = std::make_shared<Texture>();
    UIScrollSnapping* pager = nullptr;
    RectTransform* content = nullptr;
    std::vector<RectTransform*> pages;
};

TEST_F(Pager, PagesAreLaidOutOneAndAHalfViewWidthsApart) {
    struct Case {
        float width;
        float pageWidth;
    } cases[] = {{720, 1080}, {533, 799}};  // floor(1.5 * 533) = 799
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Build(c.width);
        ASSERT_EQ(pager->pageCount, 3);
        const int p = static_cast<int>(c.pageWidth), total = 3 * p;
        EXPECT_EQ(content->SizeDelta().x, static_cast<float>(total));
        ASSERT_EQ(pager->pagePos.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The halves are integer divisions. For a page width of 799 this is 399 - 1198 = -799
            // for the first page, then 0 and 799. The content moves the opposite way to bring a
            // page into view, hence the negated positions.
            const float x = static_cast<float>(p / 2 - total / 2 + i * p);
            EXPECT_EQ(pages[i]->AnchoredPosition().x, x) << i;
            EXPECT_EQ(pager->pagePos[i].x, -x) << i;
        }
        EXPECT_EQ(content->AnchoredPosition(), Vec2(pager->pagePos[0].x, UIScrollSnapping::CONTENT_Y));
        EXPECT_EQ(LitDot(), 0);
        pages.clear();  // the next case builds a view of its own
    }
}

// Page numbers outside 0 to 2 are clamped to the nearest end. Each case starts where the last one
// finished and goes to a different page, so there is always a movement to observe after two
// frames.
TEST_F(Pager, EasingEndsExactlyOnTheClampedPage) {
    Build(720);
    struct Case {
        int asked, page;
        float x;
    } cases[] = {{1, 1, 0}, {5, 2, -1080}, {-1, 0, 1080}, {3, 2, -1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        pager->LerpToPage(c.asked);
        EXPECT_EQ(pager->currentPage, c.page);
        world.Frames(2);
        EXPECT_TRUE(pager->isLerp) << "still on its way";
        Settle();
        EXPECT_FALSE(pager->isLerp);
        EXPECT_EQ(content->AnchoredPosition(), Vec2(c.x, UIScrollSnapping::CONTENT_Y)) << "placed exactly";
    }
    // SetPage clamps in the same way, and the position is checked without running a frame.
    pager->SetPage(7);
    EXPECT_EQ(pager->currentPage, 2);
    EXPECT_EQ(content->AnchoredPosition().x, -1080.0f);
}

// The cases run on from each other. Page positions are 1080, 0 and -1080, so dragging -700 from
// page 0 leaves the content near 380. The nearest page is then 1, and one further in the drag's
// direction is 2. At either end the page stays.
TEST_F(Pager, EachDragTurnsOnePageFromTheNearestInItsDirectionAndTheDotsFollow) {
    Build(720);
    struct Case {
        float dx;  // pixels; negative drags the content left, towards the later pages
        int page;
    } cases[] = {{-200, 1}, {-200, 2}, {-200, 2}, {200, 1}, {200, 0}, {200, 0}, {-700, 2}, {700, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " to " + std::to_string(c.page));
        Swipe(c.dx);
        Settle();
        EXPECT_EQ(pager->currentPage, c.page);
        EXPECT_EQ(content->AnchoredPosition().x, pager->pagePos[c.page].x);
        EXPECT_EQ(LitDot(), c.page);
    }
}

// From page 1, a drag of -260 is under the 270 threshold and falls back to page 1. From page 2, a
// drag of 400 is over it: the content is near -680, still nearest to page 2, and turns one back to
// page 1.
TEST_F(Pager, WithASwipeThresholdAShortDragSettlesOnTheNearestPage) {
    Build(720);
    pager->swipeScreenFraction = 0.25f;  // a quarter of the 1080-pixel screen: 270
    std::vector<int> chosen;
    pager->onPageChosen.AddListener([&](int page) { chosen.push_back(page); });
    struct Case {
        float dx;
        int page;
    } cases[] = {{-200, 0}, {-300, 1}, {-260, 1}, {-700, 2}, {200, 2}, {400, 1}};
    std::vector<int> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " to " + std::to_string(c.page));
        Swipe(c.dx);
        Settle();
        EXPECT_EQ(pager->currentPage, c.page);
        EXPECT_EQ(content->AnchoredPosition().x, pager->pagePos[c.page].x);
        expected.push_back(c.page);
    }
    // The event also fires when a drag ends on the page it started from, as the first case does,
    // so there is one entry per drag.
    EXPECT_EQ(chosen, expected) << "every drag names the page it settled on";
}

TEST_F(Pager, ArrowsTurnOnePageAndStopAtTheEnds) {
    Build(720);
    Button* next = world.GetScene().Find("Canvas/Next")->GetComponent<Button>();
    Button* prev = world.GetScene().Find("Canvas/Prev")->GetComponent<Button>();
    ASSERT_TRUE(next && prev);
    const struct {
        Button* press;
        int page;
    } steps[] = {{next, 1}, {next, 2}, {next, 2}, {prev, 1}, {prev, 0}, {prev, 0}};
    for (const auto& s : steps) {
        s.press->Press();
        // Checked before any frame runs: the press itself has to change the dot, while the content
        // eases over afterwards.
        EXPECT_EQ(LitDot(), s.page) << "the dot moves with the press";
        Settle();
        EXPECT_EQ(pager->currentPage, s.page);
        EXPECT_EQ(content->AnchoredPosition().x, pager->pagePos[s.page].x);
    }
}

}  // namespace
}  // namespace uitest
