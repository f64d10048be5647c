#pragma once
// A horizontal pager over a scroll view: lays its content's children out as pages one and a
// half view widths apart, eases the content towards the target page every frame, follows the
// nearest page while its area is dragged, turns one page in the drag's direction when the drag
// ends, and shows one indicator dot per page. Optional arrow buttons turn one page. With a swipe
// threshold set, a drag turns a page only when it is longer than that share of the screen's
// width, and otherwise settles on the nearest page.
//
// Geometry (once, before the first frame), W the view's width, divisions truncating:
// page width P = floor(1.5 W), content width C = pageCount * P, page i at
// x_i = P/2 - C/2 + i*P, snapped to when the content sits at -x_i.
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class Button;
class FieldSink;
class Image;
class RectTransform;
class ScrollRect;
class Texture;

class UIScrollSnapping : public Component, public DragHandler {
public:
    static constexpr int START_PAGE = 0;
    static constexpr float DECELERATE_RATE = 10.0f;   // easing speed: fraction of the gap per second
    static constexpr float CONTENT_Y = 31.0f;         // the content's fixed vertical position, UI units
    static constexpr float SNAP_DISTANCE_SQ = 0.25f;  // under this squared distance the ease ends exactly

    Ref<ScrollRect> scrollRect;                     // on this object when unset
    Ref<RectTransform> scrollRectInRect;            // the visible area: this object's rectangle when unset
    Ref<RectTransform> container;                   // the content: the scroll view's when unset
    std::vector<Ref<Image>> currPage;               // one indicator dot per page (may be empty)
    std::vector<std::shared_ptr<Texture>> pageImg;  // [0] another page's dot, [1] the current page's
    Ref<Button> next, prev;                         // optional arrows
    float swipeScreenFraction =
        0.0f;  // 0: every drag turns a page; else the share of the screen width a drag must pass
    // The page a drag or an arrow settled on (not pages chosen from code).
    UIEvent<int> onPageChosen;

    int pageCount = 0;
    int currentPage = 0;
    bool isLerp = false;
    Vec2 lerpTo{0.0f};
    std::vector<Vec2> pagePos;  // the content's anchored position showing each page
    bool drag = false;
    float timeStamp = 0.0f;  // unscaled time at the start of the drag (recorded only)
    Vec2 startPos{0.0f};     // content position at the start of the drag

    static void Fields(FieldSink& f);
    void Start() override;
    void Update() override;

    void SetPagePos();
    // Puts the content on page `aIndex` at once (clamped to the pages).
    void SetPage(int aIndex);
    // Eases the content to page `aIndex` (clamped to the pages).
    void LerpToPage(int aIndex);
    void NextChoice();
    void PrevChoice();
    // Shows the current page's dot.
    void SetCurrentPage();
    int GetNearestPage() const;
    // Shows page `aIndex` at once, dot included; before the first frame it becomes the page the
    // pager starts on instead of START_PAGE.
    void ShowPage(int aIndex);

    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

private:
    int Clamp(int aIndex) const;
    bool started_ = false;
    int startPage_ = START_PAGE;
};

}  // namespace platform
