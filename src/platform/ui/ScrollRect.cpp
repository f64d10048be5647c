/*
 * Scrolls a content rectangle inside a view by changing its anchored position. A drag stores its
 * starting points in OnBeginDrag, and OnDrag places the content from them; LateUpdate then springs
 * or coasts the content when no drag is active, measures velocity while one is, and reports
 * changes to listeners. These steps share two boxes in the view's local space, refreshed by
 * UpdateBounds, and CalculateOffset reads them to tell how far the content has left an edge. The
 * boxes must therefore be refreshed before an offset is calculated and after the content moves.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

template <>
struct EnumNames<ScrollRect::MovementType> {
    // Keep the names in the order of the enum. The assertion catches a missing or extra name but
    // not two swapped ones.
    static constexpr std::array<const char*, 3> names{"Unrestricted", "Elastic", "Clamped"};
    static_assert(names.size() == static_cast<size_t>(ScrollRect::MovementType::COUNT));
};

void ScrollRect::Fields(FieldSink& f) {
    f("content", &ScrollRect::content);
    f("viewport", &ScrollRect::viewport);
    f("horizontal", &ScrollRect::horizontal);
    f("vertical", &ScrollRect::vertical);
    f("movementType", &ScrollRect::movementType);
    f("elasticity", &ScrollRect::elasticity);
    f("inertia", &ScrollRect::inertia);
    f("decelerationRate", &ScrollRect::decelerationRate);
}

namespace {

// Gives the part of an overshoot that stays visible. In a view of 500, pulling 100 too far gives
// (1 - 1 / 1.11) * 500, about 49.5; larger pulls approach the view size without reaching it.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the common game-math smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when elasticity is set to 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    // From 0 towards 100 at rest, with smoothTime 0.1 and dt 0.02: omega is 20, decay about 0.67
    // and temp -40, so the output is about 6.2 and the velocity about 536.
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // When the step reaches or passes the target it lands exactly there and the velocity becomes
    // 0, which prevents oscillation. The division needs dt above 0, which LateUpdate checks first.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = (output - target) / dt;
    }
    return output;
}

}  // namespace

void ScrollRect::Awake() { EnsureRectTransform(GetSceneObject()); }

// Dropping the drag here means that later OnDrag calls do nothing after re-enabling until a new
// OnBeginDrag.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = Vec2(0.0f);
}

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

// Takes the content's corners through world space into the view's local space, so a scaled or
// rotated content is covered by its axis-aligned box there. Without a view the old boxes stay;
// without content its box becomes empty.
void ScrollRect::UpdateBounds() {
    RectTransform* view = ViewRect();
    RectTransform* c = content.Get();
    if (!view) return;
    const Rect vr = view->GetRect();
    viewBounds_ = {vr.Min(), vr.Max()};
    if (!c) {
        contentBounds_ = {};
        return;
    }
    Vec3 corners[4];
    c->GetWorldCorners(corners);
    Vec2 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 4; ++i) {
        Vec2 local(0.0f);
        view->ScreenToLocal(Vec2(corners[i]), local);
        lo = i == 0 ? local : glm::min(lo, local);
        hi = i == 0 ? local : glm::max(hi, local);
    }
    // Content smaller than the view behaves as if it were exactly the view's size, placed
    // by its pivot.
    Vec2 size = hi - lo, centre = (lo + hi) * 0.5f;
    const Vec2 excess = viewBounds_.Size() - size;
    const Vec2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        if (excess[axis] > 0) {
            // For a view from -50 to 50 and content from -50 to -10 with pivot 0, the excess is
            // 60: the centre moves from -30 to 0 and the box becomes -50 to 50, so the content
            // counts as aligned.
            centre[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = viewBounds_.Size()[axis];
        }
    }
    contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the correction that would bring the content back to the edge after a further move by
// `delta`. With the view at -50 to 50 and the content at -50 to 150, a delta of 10 leaves a gap on
// the left and returns -10. UpdateBounds pads small content to the view's size, so opposite edges
// cannot both show a gap.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    const Vec2 min = contentBounds_.min + delta, max = contentBounds_.max + delta;
    if (horizontal) {
        const float maxOffset = viewBounds_.max.x - max.x;
        const float minOffset = viewBounds_.min.x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        const float maxOffset = viewBounds_.max.y - max.y;
        const float minOffset = viewBounds_.min.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vec2 current = c->AnchoredPosition();
    // A locked axis keeps its present value, whatever the drag or the inertia asked for.
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position != current) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(const PointerEvent&) { velocity_ = Vec2(0.0f); }

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
    RectTransform* view = ViewRect();
    if (!IsActiveAndEnabled() || !view || !content) return;
    UpdateBounds();
    pointerStartLocal_ = Vec2(0.0f);
    view->ScreenToLocal(e.position, pointerStartLocal_);
    contentStart_ = content->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    RectTransform* view = ViewRect();
    if (!dragging_ || !IsActiveAndEnabled() || !view || !content) return;
    Vec2 local(0.0f);
    if (!view->ScreenToLocal(e.position, local)) return;
    UpdateBounds();
    // Working from the drag's start rather than the last event keeps errors from adding up. The
    // offset first puts the content back at the edge; elastic movement then gives back the damped
    // part, so a pull 100 too far in a view of 500 ends about 49.5 past it.
    Vec2 position = contentStart_ + (local - pointerStartLocal_);
    const Vec2 offset = CalculateOffset(position - content->AnchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewBounds_.Size()[axis]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    const float dt = Time::UnscaledDeltaTime();
    Vec2 offset = CalculateOffset(Vec2(0.0f));
    if (dt > 0 && !dragging_ && (offset != Vec2(0.0f) || velocity_ != Vec2(0.0f))) {
        Vec2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                // Speeds below one unit per second count as rest; without this cut the tail of the
                // motion would linger.
                if (std::abs(speed) < 1) speed = 0;
                velocity_[axis] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 after one second.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Inertia may have carried the new position past an edge, so the check is repeated for
            // the move about to be made.
            offset = CalculateOffset(position - c->AnchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (dt > 0 && dragging_ && inertia) {
        // Must run before prevPosition_ is updated below. At dt 0.02 the blend weight is 0.2, so
        // one jerky frame has a limited effect on the release speed.
        const Vec2 newVelocity = (c->AnchoredPosition() - prevPosition_) / dt;
        velocity_ = glm::mix(velocity_, newVelocity, std::min(dt * 10.0f, 1.0f));
    }
    // Read before the event fires, so content moved by a listener differs from prevPosition_ in
    // the next frame and is reported then. The first pass just records a baseline.
    const Vec2 position = c->AnchoredPosition();
    if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        position != prevPosition_) {
        if (hasPrev_) onValueChanged.Invoke(NormalizedPosition());
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        prevPosition_ = position;
        hasPrev_ = true;
    }
}

Vec2 ScrollRect::NormalizedPosition() {
    UpdateBounds();
    Vec2 out(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float contentSize = contentBounds_.Size()[axis], viewSize = viewBounds_.Size()[axis];
        // Nothing is hidden on this axis, so dividing by the difference would be meaningless; the
        // result is 0 or 1 by which side the content lies on.
        if (contentSize <= viewSize + 0.001f)
            out[axis] = viewBounds_.min[axis] > contentBounds_.min[axis] ? 1.0f : 0.0f;
        else
            out[axis] = (viewBounds_.min[axis] - contentBounds_.min[axis]) / (contentSize - viewSize);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 value) {
    SetNormalizedPositionAxis(value.x, 0);
    SetNormalizedPositionAxis(value.y, 1);
}

// Inverse of NormalizedPosition. With the view at 0 to 100 and the content at -50 to 250, 200
// units are hidden; a value of 0.5 wants the minimum at -100, a shift of -50. The value is not
// clamped, and the horizontal and vertical switches are not consulted.
void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    const float hidden = contentBounds_.Size()[axis] - viewBounds_.Size()[axis];
    const float wantedMin = viewBounds_.min[axis] - value * hidden;
    const float shift = wantedMin - contentBounds_.min[axis];
    if (std::abs(shift) <= 0.01f) return;
    Vec2 ap = c->AnchoredPosition();
    ap[axis] += shift;
    c->SetAnchoredPosition(ap);
    // Left-over speed on this axis would carry the content away from the requested place.
    velocity_[axis] = 0;
    UpdateBounds();
}

}  // namespace platform
