/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle and writes the resulting
 * pivot point to the Transform. Sizes are computed on demand up the parent chain and not cached.
 * Setters pull, change, then push: Pull folds in an outside move using the old anchors and pivot,
 * so it has to come before they change. Push writes the new position and can carry on down through
 * the children.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

void RectOffset::Fields(FieldSink& f) {
    f("left", &RectOffset::left);
    f("right", &RectOffset::right);
    f("top", &RectOffset::top);
    f("bottom", &RectOffset::bottom);
}

// The sink gets the raw members, with no Pull or Push around them; a value stored this way reaches
// the Transform at the next Push, such as the one in Awake.
void RectTransform::Fields(FieldSink& f) {
    f("anchorMin", &RectTransform::anchorMin_);
    f("anchorMax", &RectTransform::anchorMax_);
    f("pivot", &RectTransform::pivot_);
    f("anchoredPosition", &RectTransform::anchoredPosition_);
    f("sizeDelta", &RectTransform::sizeDelta_);
}

RectTransform& EnsureRectTransform(SceneObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return *object.AddComponent<RectTransform>();
}

void RectTransform::Awake() { Push(false); }

RectTransform* RectTransform::ParentRectTransform() const {
    SceneObject* p = GetSceneObject().Parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::ParentRect() const {
    RectTransform* p = ParentRectTransform();
    return p ? p->GetRect() : Rect{};
}

// Recurses through ParentRect and GetRect up to the first ancestor without a RectTransform. Parent
// width 400, anchors 0.25 to 0.75 and size delta -20 give 400 * 0.5 - 20 = 180.
Vec2 RectTransform::Size() const {
    const Rect parent = ParentRect();
    return parent.Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::GetRect() const {
    const Vec2 size = Size();
    const Vec2 min = -pivot_ * size;
    return {min.x, min.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference() const {
    const Rect parent = ParentRect();
    return parent.Min() + parent.Size() * glm::mix(anchorMin_, anchorMax_, pivot_);
}

void RectTransform::Pull() const {
    // Before the first Push there is nothing to compare with, so the stored anchored position wins
    // over whatever the Transform holds.
    if (!hasWritten_) return;
    const Vec3 lp = GetTransform().LocalPosition();
    const Vec2 now(lp.x, lp.y);
    // Exact comparison is intended: written_ holds the very floats last sent to the Transform, so
    // a difference means someone else moved it.
    if (now == written_) return;
    anchoredPosition_ = now - AnchorReference();
    written_ = now;
}

void RectTransform::Push(bool withChildren) {
    Pull();
    Transform& t = GetTransform();
    Vec3 lp = t.LocalPosition();
    const Vec2 target = AnchorReference() + anchoredPosition_;
    // Only x and y are replaced, so a z set elsewhere survives, and an unchanged position causes
    // no write.
    if (lp.x != target.x || lp.y != target.y) {
        lp.x = target.x;
        lp.y = target.y;
        t.SetLocalPosition(lp);
    }
    written_ = target;
    hasWritten_ = true;
    if (!withChildren) return;
    // The descent stops at a child without a RectTransform. Elements below such a child see a zero
    // parent rectangle, so their placement does not depend on this one.
    for (const auto& child : GetSceneObject().Children())
        if (auto* rt = child->GetComponent<RectTransform>()) rt->Push(true);
}

void RectTransform::Sync(bool withChildren) { Push(withChildren); }

Vec2 RectTransform::AnchoredPosition() const {
    Pull();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Pull();
    anchoredPosition_ = v;
    Push(false);  // the own rectangle, and so the children's placement, is unchanged
}

void RectTransform::SetSizeDelta(Vec2 v) {
    Pull();
    sizeDelta_ = v;
    Push(true);
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Pull();
    anchorMin_ = v;
    Push(true);
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Pull();
    anchorMax_ = v;
    Push(true);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Pull();
    anchorMin_ = min;
    anchorMax_ = max;
    Push(true);
}

void RectTransform::SetPivot(Vec2 v) {
    Pull();
    pivot_ = v;
    // The size stays the same, but the local origin sits at the pivot, so the children's anchor
    // points shift and they need placing again.
    Push(true);
}

Vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }
Vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + sizeDelta_ * (Vec2(1.0f) - pivot_); }

// Moves the lower-left corner and leaves the upper-right where it is. OffsetMin() has already
// pulled, so no separate Pull is needed. With size 100, pivot 0.5 and position 0, going from -50
// to -30 gives size 80 and position 10; the upper corner stays at 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 change = v - OffsetMin();
    sizeDelta_ -= change;
    anchoredPosition_ += change * (Vec2(1.0f) - pivot_);
    Push(true);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 change = v - OffsetMax();
    sizeDelta_ += change;
    anchoredPosition_ += change * pivot_;
    Push(true);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const Rect parent = ParentRect();
    Vec2 sd = sizeDelta_;
    // Solves the size rule for the size delta: for size 300 in a parent of 400 with anchors 0 and
    // 1, it is -100. The other axis keeps its value.
    sd[i] = size - parent.Size()[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    Pull();
    const int i = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    anchorMin_[i] = anchorMax_[i] = end ? 1.0f : 0.0f;
    sizeDelta_[i] = size;
    // The pivot is measured back from the chosen edge. Right edge, inset 10, size 50 and pivot 0.5
    // give -10 - 25 = -35; the left edge gives 35.
    anchoredPosition_[i] = end ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
    Push(true);
}

Mat4 RectTransform::LocalToScreen() const { return GetTransform().LocalToWorldMatrix(); }

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    const Rect r = GetRect();
    const Mat4 m = LocalToScreen();
    const Vec2 local[4] = {{r.x, r.y}, {r.x, r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(local[i], 0.0f, 1.0f));
}

Rect RectTransform::ScreenRect() const {
    Vec3 c[4];
    GetWorldCorners(c);
    Vec2 lo(c[0]), hi(c[0]);
    for (int i = 1; i < 4; ++i) {
        lo = glm::min(lo, Vec2(c[i]));
        hi = glm::max(hi, Vec2(c[i]));
    }
    return Rect::MinMax(lo, hi);
}

Vec2 RectTransform::Position() const { return Vec2(GetTransform().Position()); }

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
    // The element's plane is treated as flat on the screen: solve screen = t + a*x + b*y.
    const Mat4 m = LocalToScreen();
    const Vec2 a(m[0]), b(m[1]), t(m[3]);
    const float det = a.x * b.y - a.y * b.x;
    // The axes are parallel or one has collapsed, so no unique local point exists; `local` is left
    // unwritten.
    if (std::abs(det) < 1e-12f) return false;
    const Vec2 d = screen - t;
    // Cramer's rule. For a = (2, 0), b = (0, 2) and d = (10, 6), det is 4 and the local point is
    // (5, 3).
    local = Vec2((d.x * b.y - d.y * b.x) / det, (a.x * d.y - a.y * d.x) / det);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return ScreenToLocal(screen, local) && GetRect().Contains(local);
}

}  // namespace platform
