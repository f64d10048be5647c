#pragma once
// The engine-wide UI part: knows the canvases, places root canvases on the screen, runs the
// layout pass and builds the frame's UIDrawList in the Render slot (before the renderer,
// which draws it over the 3D scene), and answers pointer ray casts for the EventSystem.
//
// Draw order: root canvases by ascending sortingOrder (ties in the order they were enabled),
// inside a canvas depth-first in child order, so a later sibling is drawn on top. Inactive
// objects and disabled graphics are neither drawn nor hit. A ray hits the top-most graphic
// that is a raycast target, inside every clipping mask above it and not under a canvas group
// that stops rays.
#include <optional>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/math/Math.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/Object.h"
#include "platform/ui/UITypes.h"

namespace platform {

class Canvas;
class Component;
class RenderSystem;
class EventSystem;
class Graphic;
class RectTransform;
class SceneObject;

class UISystem : public EngineSystem {
public:
    // The current engine's UI system, created on first use.
    static UISystem& Get();
    // The current engine's last built draw list; nullptr while there is no UI.
    static const UIDrawList* CurrentDrawList();

    int Order() const override { return 500; }
    void Render() override;

    const UIDrawList& DrawList() const { return drawList_; }

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    // Enabled root canvases in draw order.
    std::vector<Canvas*> RootCanvases();

    // Places root canvases for the current screen size.
    void RefreshCanvases();
    // Canvases, then every RectTransform and layout group top-down.
    void UpdateLayout();
    void BuildDrawList();

    struct Hit {
        SceneObject* object = nullptr;  // the hit graphic's object
        Graphic* graphic = nullptr;
        explicit operator bool() const { return object != nullptr; }
    };
    Hit Raycast(Vec2 screen);

    // The event system in charge; one is created when a canvas appears and there is none.
    EventSystem* CurrentEventSystem() const;
    void SetCurrentEventSystem(EventSystem* system);
    void EnsureEventSystem();
    // True while EnsureEventSystem is creating one (its Awake marks it automatic).
    bool CreatingEventSystem() const { return creatingEventSystem_; }

private:
    struct WalkState {
        float alpha = 1;
        bool blocksRaycasts = true;
        std::optional<Rect> clip;
        float pixelsPerUnit = 1;
    };
    // visit(Graphic&, RectTransform&, const WalkState&, bool drawn) for each enabled graphic.
    template <class Visitor>
    void Walk(SceneObject& object, WalkState state, Visitor& visit);
    void LayoutWalk(SceneObject& object);
    void HookRenderer();

    std::vector<Ref<Canvas>> canvases_;
    UIDrawList drawList_;
    Ref<EventSystem> eventSystem_;
    bool creatingEventSystem_ = false;
    RenderSystem* hooked_ = nullptr;  // identity only, never dereferenced
};

}  // namespace platform
