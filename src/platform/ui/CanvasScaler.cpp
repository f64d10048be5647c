/*
 * Works out the canvas scale for a screen size and hands the component's settings, under their
 * names, to a FieldSink. Bad settings are caught before a ratio is taken, since the ratios divide
 * by the reference size and may then go through log2. The scale is computed afresh on each call;
 * only the flag that limits the error to one log line is kept.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"

namespace platform {

template <>
struct EnumNames<CanvasScaler::ScaleMode> {
    // Names stand in the order of the enumerators; the assertion below checks only their number.
    static constexpr std::array<const char*, 2> names{"ConstantPixelSize", "ScaleWithScreenSize"};
    static_assert(names.size() == static_cast<size_t>(CanvasScaler::ScaleMode::COUNT));
};
template <>
struct EnumNames<CanvasScaler::ScreenMatchMode> {
    static constexpr std::array<const char*, 3> names{"MatchWidthOrHeight", "Expand", "Shrink"};
    static_assert(names.size() == static_cast<size_t>(CanvasScaler::ScreenMatchMode::COUNT));
};

void CanvasScaler::Fields(FieldSink& f) {
    f("uiScaleMode", &CanvasScaler::uiScaleMode);
    f("referenceResolution", &CanvasScaler::referenceResolution);
    f("screenMatchMode", &CanvasScaler::screenMatchMode);
    f("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    f("scaleFactor", &CanvasScaler::scaleFactor);
    f("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

float CanvasScaler::ScaleFor(Vec2 screen) const {
    auto bad = [this](const char* what) {
        if (!warned_) {
            warned_ = true;
            Log::Error(std::string("CanvasScaler on ") + GetSceneObject().Path() + ": " + what + "; using scale 1");
        }
        return 1.0f;
    };
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return scaleFactor > 0 ? scaleFactor : bad("scale factor is not positive");
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return bad("reference resolution is not positive");
    // A screen without area is not a settings error, so it gives 1 without a log line.
    if (screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float rx = screen.x / referenceResolution.x;
    const float ry = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(rx, ry);
        case ScreenMatchMode::Shrink: return std::max(rx, ry);
        default: {
            const float m = math::Clamp01(matchWidthOrHeight);
            // 1080 x 2400 against 1080 x 1920 gives ratios 1 and 1.25; a match of 0.5 yields the
            // square root of 1.25, about 1.118.
            return std::exp2(std::lerp(std::log2(rx), std::log2(ry), m));
        }
    }
}

}  // namespace platform
