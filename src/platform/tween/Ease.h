#pragma once
// Easing curves: the shape of a tween's progress over its normalised time. Pure functions of
// t in [0,1]; every curve is exactly 0 at 0 and 1 at 1.
#include <string_view>

namespace platform {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // Not a curve: the kind's own default (OutQuad for single tweens, Linear for sequences).
    Default,
};

constexpr float EASE_OVERSHOOT = 1.70158f;

// t is clamped to [0,1]. Default evaluates as OutQuad.
float Evaluate(Ease ease, float t);
// overshoot: the Back curves' overshoot and the Elastic curves' amplitude (below 1 taken as
// 1). periodFraction: the Elastic period as a fraction of the duration; 0 keeps the default
// (0.3, or 0.45 for InOutElastic).
float Evaluate(Ease ease, float t, float overshoot, float periodFraction);

// Case-insensitive. An unknown name sets OutQuad and returns false.
bool EaseFromName(std::string_view name, Ease& out);
// "Linear", "OutQuad", ...; "Default" for Ease::Default.
std::string_view EaseName(Ease ease);

}  // namespace platform
