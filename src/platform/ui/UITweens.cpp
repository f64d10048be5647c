/*
 * Wraps UI properties as tweens by giving Tweens::To a getter, a setter, an end value and a
 * duration, with the animated component as the tween's target. Each factory checks its pointer
 * first; a null one is logged and yields a default handle with no tween behind it. Image and Text
 * share the template helpers.
 */
#include "platform/ui/UITweens.h"

#include "platform/log/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

// The second argument names the factory in the log, as in "UITweens::Fade: no target". Callers
// must return when this is false, because their lambdas dereference the pointer unchecked.
bool Present(const void* target, const char* what) {
    if (target) return true;
    Log::Error(std::string("UITweens::") + what + ": no target");
    return false;
}

// Callbacks hold the component raw: a tween with a component target ends with it.
template <class G>
TweenHandle FadeGraphic(G* g, float end, float duration) {
    if (!Present(g, "Fade")) return {};
    return Tweens::To<float>([g] { return g->GetAlpha(); }, [g](const float& a) { g->SetAlpha(a); }, end, duration)
        .SetTarget(g);
}

// Writes the whole colour at each step, alpha included, so it and a Fade running on the same
// graphic overwrite each other's alpha.
template <class G>
TweenHandle ColorGraphic(G* g, const Color& end, float duration) {
    if (!Present(g, "ColorTo")) return {};
    return Tweens::To<Color>([g] { return g->GetColor(); }, [g](const Color& c) { g->SetColor(c); }, end, duration)
        .SetTarget(g);
}

}  // namespace

TweenHandle UITweens::Fade(Image* image, float end, float duration) { return FadeGraphic(image, end, duration); }
TweenHandle UITweens::Fade(Text* text, float end, float duration) { return FadeGraphic(text, end, duration); }

// UISystem multiplies this alpha into everything below the group, so one tween fades a whole
// subtree.
TweenHandle UITweens::Fade(CanvasGroup* g, float end, float duration) {
    if (!Present(g, "Fade")) return {};
    return Tweens::To<float>([g] { return g->alpha; }, [g](const float& a) { g->alpha = a; }, end, duration)
        .SetTarget(g);
}

TweenHandle UITweens::ColorTo(Image* image, const Color& end, float duration) {
    return ColorGraphic(image, end, duration);
}
TweenHandle UITweens::ColorTo(Text* text, const Color& end, float duration) {
    return ColorGraphic(text, end, duration);
}

TweenHandle UITweens::FillAmount(Image* image, float end, float duration) {
    if (!Present(image, "FillAmount")) return {};
    // An end of 1.5 becomes 1, so the tween does not spend part of its duration past a full image.
    return Tweens::To<float>([image] { return image->FillAmount(); },
                             [image](const float& v) { image->SetFillAmount(v); }, math::Clamp01(end), duration)
        .SetTarget(image);
}

TweenHandle UITweens::AnchorPos(RectTransform* rt, Vec2 end, float duration, bool snapping) {
    if (!Present(rt, "AnchorPos")) return {};
    return Tweens::To<Vec2>([rt] { return rt->AnchoredPosition(); },
                            [rt](const Vec2& p) { rt->SetAnchoredPosition(p); }, end, duration)
        .SetTarget(rt)
        .SetSnapping(snapping);
}

// The setter rereads y at every step instead of keeping the starting value, so x and y can be
// tweened at once: from (0, 0), x to 100 and y to 40 end at (100, 40). AnchorPos writes both
// coordinates and would override either.
TweenHandle UITweens::AnchorPosX(RectTransform* rt, float end, float duration, bool snapping) {
    if (!Present(rt, "AnchorPosX")) return {};
    return Tweens::To<float>([rt] { return rt->AnchoredPosition().x; },
                             [rt](const float& x) { rt->SetAnchoredPosition(Vec2(x, rt->AnchoredPosition().y)); }, end,
                             duration)
        .SetTarget(rt)
        .SetSnapping(snapping);
}

TweenHandle UITweens::AnchorPosY(RectTransform* rt, float end, float duration, bool snapping) {
    if (!Present(rt, "AnchorPosY")) return {};
    return Tweens::To<float>([rt] { return rt->AnchoredPosition().y; },
                             [rt](const float& y) { rt->SetAnchoredPosition(Vec2(rt->AnchoredPosition().x, y)); }, end,
                             duration)
        .SetTarget(rt)
        .SetSnapping(snapping);
}

}  // namespace platform
