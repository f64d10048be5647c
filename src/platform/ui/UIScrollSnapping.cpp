/*
 * Keeps a target page and moves the content towards it. Start resolves the references and computes
 * pagePos, which the page methods index. Arrows and drags then go through LerpToPage, which only
 * sets currentPage, lerpTo and isLerp; Update does the moving while isLerp is set. SetCurrentPage
 * repaints the dots and has to be called after a page change, since neither SetPage nor LerpToPage
 * does it.
 */
#include "platform/ui/UIScrollSnapping.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/loop/Time.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace platform {

void UIScrollSnapping::Fields(FieldSink& f) {
    f("scrollRect", &UIScrollSnapping::scrollRect);
    f("scrollRectInRect", &UIScrollSnapping::scrollRectInRect);
    f("container", &UIScrollSnapping::container);
    f("currPage", &UIScrollSnapping::currPage);
    f("pageImg", &UIScrollSnapping::pageImg);
    f("next", &UIScrollSnapping::next);
    f("prev", &UIScrollSnapping::prev);
    f("swipeScreenFraction", &UIScrollSnapping::swipeScreenFraction);
}

void UIScrollSnapping::Start() {
    if (!scrollRect) scrollRect = Ref<ScrollRect>(GetComponent<ScrollRect>());
    if (!scrollRectInRect) scrollRectInRect = Ref<RectTransform>(GetComponent<RectTransform>());
    if (!container)
        if (ScrollRect* s = scrollRect.Get()) container = s->content;
    RectTransform* c = container.Get();
    // Counted once, so children added later get no page until pageCount and SetPagePos are brought
    // up to date.
    pageCount = c ? c->GetTransform().ChildCount() : 0;
    isLerp = false;
    if (Button* b = next.Get()) b->onClick.AddListener([this] { NextChoice(); });
    if (Button* b = prev.Get()) b->onClick.AddListener([this] { PrevChoice(); });
    started_ = true;
    // Comes before the page calls, which move nothing while pagePos is empty. SetPage then places
    // the content at once, and the ease to the same spot ends in Update, which also clears the
    // scroll view's velocity.
    SetPagePos();
    SetPage(startPage_);
    LerpToPage(startPage_);
    SetCurrentPage();
}

void UIScrollSnapping::ShowPage(int aIndex) {
    if (!started_) {
        startPage_ = aIndex;
        return;
    }
    SetPage(aIndex);
    // Cancels an ease under way, which would otherwise pull the content back to its old target.
    isLerp = false;
    SetCurrentPage();
}

void UIScrollSnapping::SetPagePos() {
    pagePos.clear();
    RectTransform* c = container.Get();
    RectTransform* view = scrollRectInRect.Get();
    if (!c || !view) return;
    const int w = static_cast<int>(view->GetRect().width);
    // For a view 101 wide and three pages, p is 151 and total is 453. The pages go to x = 75 - 226
    // = -151, then 0 and 151, and pagePos holds the negated values 151, 0 and -151.
    const int p = static_cast<int>(std::floor(1.5f * static_cast<float>(w)));
    const int total = pageCount * p;
    c->SetSizeDelta(Vec2(static_cast<float>(total), c->SizeDelta().y));
    c->SetAnchoredPosition(Vec2(static_cast<float>(total / 2), CONTENT_Y));
    Transform& t = c->GetTransform();
    for (int i = 0; i < pageCount; ++i) {
        const float x = static_cast<float>(p / 2 - total / 2 + i * p);
        Transform* child = t.GetChild(i);
        RectTransform* page = child ? child->GetSceneObject().GetComponent<RectTransform>() : nullptr;
        const float y = page ? page->AnchoredPosition().y : 0.0f;
        if (page) page->SetAnchoredPosition(Vec2(x, y));
        // Added even for a child without a RectTransform, so that indexes in pagePos keep matching
        // child indexes.
        pagePos.emplace_back(-x, -y);
    }
}

// With no pages this gives 0, not -1, which is why callers still compare the index with
// pagePos.size().
int UIScrollSnapping::Clamp(int aIndex) const { return std::clamp(aIndex, 0, std::max(0, pageCount - 1)); }

void UIScrollSnapping::SetPage(int aIndex) {
    aIndex = Clamp(aIndex);
    if (RectTransform* c = container.Get(); c && aIndex < static_cast<int>(pagePos.size()))
        c->SetAnchoredPosition(Vec2(pagePos[aIndex].x, CONTENT_Y));
    currentPage = aIndex;
}

void UIScrollSnapping::LerpToPage(int aIndex) {
    aIndex = Clamp(aIndex);
    if (aIndex < static_cast<int>(pagePos.size())) {
        lerpTo = Vec2(pagePos[aIndex].x, CONTENT_Y);
        isLerp = true;
    }
    currentPage = aIndex;
}

void UIScrollSnapping::NextChoice() {
    // currentPage is already the target while an ease runs, so two quick clicks advance two pages.
    // On the last page the clamp keeps the index, and onPageChosen fires all the same.
    LerpToPage(currentPage + 1);
    SetCurrentPage();
    onPageChosen.Invoke(currentPage);
}

void UIScrollSnapping::PrevChoice() {
    LerpToPage(currentPage - 1);
    SetCurrentPage();
    onPageChosen.Invoke(currentPage);
}

void UIScrollSnapping::SetCurrentPage() {
    // Every dot is reset first, so the previously lit one needs no tracking.
    for (Ref<Image>& dot : currPage)
        if (Image* i = dot.Get(); i && !pageImg.empty()) i->sprite = pageImg[0];
    if (currentPage >= 0 && currentPage < static_cast<int>(currPage.size()) && pageImg.size() > 1)
        if (Image* i = currPage[currentPage].Get()) i->sprite = pageImg[1];
}

int UIScrollSnapping::GetNearestPage() const {
    const RectTransform* c = container.Get();
    if (!c || pagePos.empty()) return currentPage;
    const Vec2 at = c->AnchoredPosition();
    int nearest = currentPage;
    float best = INFINITY;
    for (int i = 0; i < static_cast<int>(pagePos.size()); ++i) {
        const Vec2 d = pagePos[i] - at;
        const float sq = d.x * d.x + d.y * d.y;
        // The strict comparison gives a tie to the lower index.
        if (sq < best) {
            best = sq;
            nearest = i;
        }
    }
    return nearest;
}

void UIScrollSnapping::Update() {
    // Waits while the button is held, so targets set by OnDrag do not fight the pointer.
    if (!started_ || !isLerp || Input::GetMouseButton(0)) return;
    RectTransform* c = container.Get();
    if (!c) return;
    // A 0.02 s frame closes 0.2 of the gap, taking 100 units to 80. The cap at 1 makes a frame
    // longer than 0.1 s land on the target instead of passing it.
    const float t = std::min(Time::DeltaTime() * DECELERATE_RATE, 1.0f);
    Vec2 at = c->AnchoredPosition();
    at.y = CONTENT_Y;
    at += (lerpTo - at) * t;
    c->SetAnchoredPosition(at);
    const Vec2 d = lerpTo - at;
    // The ease only approaches its target, so within half a unit (0.5 squared is 0.25) it is set
    // exactly and stopped.
    if (d.x * d.x + d.y * d.y < SNAP_DISTANCE_SQ) {
        c->SetAnchoredPosition(lerpTo);
        isLerp = false;
        if (ScrollRect* s = scrollRect.Get()) s->SetVelocity(Vec2(0.0f));
    }
}

void UIScrollSnapping::OnBeginDrag(const PointerEvent&) {
    isLerp = false;
    // Cleared so that the first OnDrag records a fresh startPos.
    drag = false;
}

void UIScrollSnapping::OnDrag(const PointerEvent&) {
    if (!drag) {
        drag = true;
        timeStamp = static_cast<float>(Time::RealTime());
        if (RectTransform* c = container.Get()) startPos = c->AnchoredPosition();
        return;
    }
    // This also updates currentPage, so OnEndDrag counts its turn from the page nearest at the
    // last drag event.
    LerpToPage(GetNearestPage());
}

void UIScrollSnapping::OnEndDrag(const PointerEvent&) {
    const RectTransform* c = container.Get();
    const float d = c ? startPos.x - c->AnchoredPosition().x : 0.0f;
    // A drag that ends where it began turns no page; with a threshold, neither does a short one.
    const float w = swipeScreenFraction > 0 ? static_cast<float>(Screen::Width()) * swipeScreenFraction : 0.0f;
    // Content that moved left gives a positive d and the next page. With w = 100, d = 150 goes
    // forward, -150 goes back and 40 settles on the nearest page.
    if (d > w)
        LerpToPage(currentPage + 1);
    else if (d < -w)
        LerpToPage(currentPage - 1);
    else
        LerpToPage(GetNearestPage());
    SetCurrentPage();
    onPageChosen.Invoke(currentPage);
}

}  // namespace platform
