#pragma once
// The root of a UI tree, drawn as a screen-space overlay over the 3D scene. A root canvas
// drives its own RectTransform and Transform: it covers the screen, its pivot sits at the
// screen centre and its scale is the CanvasScaler's factor, so one UI unit is `scale`
// screen pixels. A canvas inside another canvas is laid out and drawn as part of it.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, COUNT };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Root canvases draw in ascending order; a higher order is on top and is hit first.
    int sortingOrder = 0;

    bool IsRootCanvas() const;
    // Screen pixels per UI unit.
    float ScaleFactor() const;
    // Canvas size in UI units: screen pixels / scale.
    Vec2 Size() const;
    // Re-reads the screen size and scaler and places the canvas; cheap when nothing changed.
    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Fields(FieldSink& f);

private:
    float appliedScale_ = -1;
    Vec2 appliedScreen_{-1.0f};
};

}  // namespace platform
