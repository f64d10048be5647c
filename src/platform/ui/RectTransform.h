#pragma once
// The layout rectangle of a UI element: anchors, pivot, anchored position and size delta
// relative to the parent's rectangle. It sits beside the object's Transform and keeps the
// Transform's local position at the pivot (so world positions of UI elements are screen
// pixels under an overlay canvas); rotation and scale stay the Transform's own.
//
// Rule (per axis, parent rectangle P): size = P.size * (anchorMax - anchorMin) + sizeDelta;
// pivot position in the parent = P.min + P.size * lerp(anchorMin, anchorMax, pivot) +
// anchoredPosition; own rectangle min = -pivot * size. Changing anchors or pivot keeps
// anchoredPosition and sizeDelta. A Transform moved by other code (a position tween) is
// read back into anchoredPosition at the next query. After Transform::SetParent the local
// position is brought in line by the next setter or the UI system's layout pass.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/UITypes.h"

namespace platform {

class FieldSink;

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const;
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    // Lower-left and upper-right corners relative to the anchors.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets sizeDelta so the rectangle has that size along the axis with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors both ends of the axis to that parent edge and places the rectangle `inset`
    // units inside it with the given size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Own rectangle in local space (origin at the pivot), in UI units.
    Rect GetRect() const;
    Vec2 Size() const;
    // The parent's rectangle in the parent's local space; zero when the parent is no UI element.
    Rect ParentRect() const;

    // Corners in world space (screen pixels under an overlay canvas): bottom-left,
    // top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;
    // Screen-space bounds of the corners.
    Rect ScreenRect() const;
    // World position of the pivot.
    Vec2 Position() const;
    Mat4 LocalToScreen() const;
    // Screen point to local point; false when the element is scaled to nothing.
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // Brings the Transform in line with the stored values (after reading back an outside
    // move), then the children when `withChildren`. The UI system calls it every frame.
    void Sync(bool withChildren);

    void Awake() override;

    static void Fields(FieldSink& f);

private:
    void Pull() const;
    void Push(bool withChildren);
    Vec2 AnchorReference() const;
    RectTransform* ParentRectTransform() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    mutable Vec2 anchoredPosition_{0.0f, 0.0f};
    Vec2 sizeDelta_{100.0f, 100.0f};

    // The local position this component last wrote; a different value means outside code
    // moved the Transform.
    mutable Vec2 written_{0.0f};
    mutable bool hasWritten_ = false;
};

// The object's RectTransform, added with defaults when missing.
RectTransform& EnsureRectTransform(SceneObject& object);

}  // namespace platform
