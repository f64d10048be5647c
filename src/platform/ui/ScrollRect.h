#pragma once
// A scroll view: dragging moves the content rectangle (through its anchored position)
// inside the viewport (the own rectangle unless set). Elastic movement lets the content go
// past an edge with a rubber-band resistance and springs it back; clamped stops at the
// edges. After a drag the content keeps its velocity, decaying by decelerationRate^dt.
// Runs in LateUpdate on real (unscaled) time.
//
// Drag: pos = contentStart + (pointerLocal - pointerStartLocal); past an edge (elastic)
// the overshoot o becomes (1 - 1 / (|o| * 0.55 / view + 1)) * view * sign(o).
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class FieldSink;
class RectTransform;

class ScrollRect : public Component, public DragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped, COUNT };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: this object's rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // smoothing time of the spring-back, seconds
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    // Fires with the normalised position when the content or the bounds moved.
    UIEvent<Vec2> onValueChanged;

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vec2(0.0f); }
    bool IsDragging() const { return dragging_; }

    // 0 = left / bottom edge of the content in view, 1 = right / top.
    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 value);
    float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }

    void OnInitializePotentialDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Fields(FieldSink& f);

private:
    struct Bounds {
        Vec2 min{0.0f}, max{0.0f};
        Vec2 Size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    RectTransform* ViewRect() const;
    void UpdateBounds();
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 position);
    void SetNormalizedPositionAxis(float value, int axis);

    Vec2 velocity_{0.0f};
    bool dragging_ = false;
    Vec2 pointerStartLocal_{0.0f};
    Vec2 contentStart_{0.0f};
    Bounds viewBounds_, contentBounds_;
    Bounds prevViewBounds_, prevContentBounds_;
    Vec2 prevPosition_{0.0f};
    bool hasPrev_ = false;
};

}  // namespace platform
