#pragma once
// How a root canvas maps UI units to screen pixels. With "scale with screen size":
// scale = 2^lerp(log2(W / refW), log2(H / refH), match) for screen W x H, or the smaller
// (Expand) or larger (Shrink) of the two ratios. Defaults suit a portrait phone layout
// authored at 1080 x 1920.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, COUNT };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink, COUNT };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // 0 = width, 1 = height
    float scaleFactor = 1.0f;         // ConstantPixelSize only
    float referencePixelsPerUnit = 100.0f;

    // Screen pixels per UI unit for a screen of that size; 1 (logged once) for bad settings.
    float ScaleFor(Vec2 screenPixels) const;

    static void Fields(FieldSink& f);

private:
    mutable bool warned_ = false;
};

}  // namespace platform
