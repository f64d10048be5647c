#pragma once
// Pointer events of the UI event system and the interfaces a component implements to get
// them (alongside Component: `class Pager : public Component, public DragHandler`). An event
// goes to every active, enabled component on the target object that implements the
// interface; the target is the nearest object at or above the hit element that has one.
#include "platform/math/Math.h"

namespace platform {

class SceneObject;

struct PointerEvent {
    int pointerId = -1;        // the primary pointer
    Vec2 position{0.0f};       // screen pixels, origin bottom-left
    Vec2 delta{0.0f};          // since the previous event of this press
    Vec2 pressPosition{0.0f};  // where the press began
    bool dragging = false;
    // Valid for the duration of the call only.
    SceneObject* hovered = nullptr;  // top-most element under the pointer
    SceneObject* pressed = nullptr;  // receiver of down/up/click
    SceneObject* dragged = nullptr;  // receiver of the drag events
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

// Pointer up on the object that got the down, not cancelled by a drag.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// Press (potential drag), then once the pointer has moved past the drag threshold: begin,
// drag on every later move, end on release.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnInitializePotentialDrag(const PointerEvent& /*e*/) {}
    virtual void OnBeginDrag(const PointerEvent& /*e*/) {}
    virtual void OnDrag(const PointerEvent& /*e*/) {}
    virtual void OnEndDrag(const PointerEvent& /*e*/) {}
};

}  // namespace platform
