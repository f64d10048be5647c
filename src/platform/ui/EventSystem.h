#pragma once
// Turns the primary pointer into UI events, once per frame in its Update: press (pointer
// down, potential drag), drag begin/drag/end after the pointer has moved pixelDragThreshold
// pixels, release (pointer up, click when released over the pressed object and not
// cancelled by a drag that went to another object). Also answers "is the pointer over UI".
// One is created with the first canvas when the scene has none; a later one placed by the
// scene replaces that automatic one.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class FieldSink;
class SceneObject;

class EventSystem : public Component {
public:
    int pixelDragThreshold = 10;

    static EventSystem* Current();
    // True when the pointer is down, held or just released over a UI element that takes
    // rays (a raycast-target graphic, not under a canvas group with blocksRaycasts off).
    // pointerId -1 (the mouse) and 0 (the first finger) both mean the primary pointer. Always
    // about this frame's pointer, whether or not this frame's processing has run yet.
    static bool IsPointerOverGameObject(int pointerId = -1);

    // The element under the pointer at the latest processing; nullptr when none.
    SceneObject* Hovered() const { return hovered_.Get(); }
    bool IsPressing() const { return pressing_; }
    bool IsDragging() const { return dragging_; }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    static void Fields(FieldSink& f);

private:
    void Process();
    bool PointerOver();
    PointerEvent MakeEvent(Vec2 position) const;
    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release(Vec2 position);
    void Cancel();

    bool autoCreated_ = false;
    uint64_t processedFrame_ = 0;
    bool overUI_ = false;
    Ref<SceneObject> hovered_;

    bool pressing_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    Vec2 pressPosition_{0.0f};
    Vec2 lastPosition_{0.0f};
    Vec2 delta_{0.0f};
    Ref<SceneObject> pressed_;
    Ref<SceneObject> dragged_;
};

}  // namespace platform
