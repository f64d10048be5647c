#pragma once
// Tweens of UI values, built on the tween library's generic To(). Each targets the component
// it animates (Kill(image) stops an image's fades), and reads its start value when it starts.
// A fade changes only the alpha; a fill tween's end is clamped to [0, 1] when it is created.
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"

namespace platform {

class CanvasGroup;
class Image;
class RectTransform;
class Text;

class UITweens {
public:
    static TweenHandle Fade(Image* image, float endAlpha, float durationSeconds);
    static TweenHandle Fade(Text* text, float endAlpha, float durationSeconds);
    static TweenHandle Fade(CanvasGroup* group, float endAlpha, float durationSeconds);
    static TweenHandle ColorTo(Image* image, const Color& end, float durationSeconds);
    static TweenHandle ColorTo(Text* text, const Color& end, float durationSeconds);
    static TweenHandle FillAmount(Image* image, float end, float durationSeconds);
    static TweenHandle AnchorPos(RectTransform* rect, Vec2 end, float durationSeconds, bool snapping = false);
    static TweenHandle AnchorPosX(RectTransform* rect, float end, float durationSeconds, bool snapping = false);
    static TweenHandle AnchorPosY(RectTransform* rect, float end, float durationSeconds, bool snapping = false);
};

}  // namespace platform
