/*
 * Tints a button's graphic to match its state and passes clicks on to the listeners. The pointer
 * handlers just set or clear pointerDown_; Update then derives the wanted colour from that flag
 * and IsInteractable, and moves the shown tint towards it. Polling this way means that a canvas
 * group switched off above the button shows up without a notification. OnEnable snaps to the
 * current state's colour, and OnDisable hands the graphic back with the default Color.
 */
#include "platform/ui/Button.h"

#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace platform {

template <>
struct EnumNames<Button::Transition> {
    static constexpr std::array<const char*, 2> names{"None", "ColorTint"};
    static_assert(names.size() == static_cast<size_t>(Button::Transition::COUNT));
};

void Button::ColorBlock::Fields(FieldSink& f) {
    f("normalColor", &ColorBlock::normalColor);
    f("pressedColor", &ColorBlock::pressedColor);
    f("disabledColor", &ColorBlock::disabledColor);
    f("colorMultiplier", &ColorBlock::colorMultiplier);
    f("fadeDuration", &ColorBlock::fadeDuration);
}

void Button::Fields(FieldSink& f) {
    f("interactable", &Button::interactable);
    f("transition", &Button::transition);
    f("colors", &Button::colors);
    f("targetGraphic", &Button::targetGraphic);
}

void Button::Awake() { EnsureRectTransform(GetSceneObject()); }

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(GetSceneObject());
}

// Looked up afresh on each call; the result is null when the object has no graphic, so callers
// test it.
Graphic* Button::Target() const {
    if (Image* img = targetGraphic.Get()) return img;
    if (auto* img = GetComponent<Image>()) return img;
    return GetComponent<Graphic>();
}

Color Button::StateColor() const {
    if (transition != Transition::ColorTint) return Color{};
    // Disabled wins over pressed, even while the pointer is still down.
    Color c = !IsInteractable() ? colors.disabledColor : pointerDown_ ? colors.pressedColor : colors.normalColor;
    c.r *= colors.colorMultiplier;
    c.g *= colors.colorMultiplier;
    c.b *= colors.colorMultiplier;
    c.a *= colors.colorMultiplier;
    return c;
}

void Button::UpdateTint(bool instant) {
    const Color target = StateColor();
    // A zero or negative duration also snaps, which keeps the division below away from zero.
    if (instant || colors.fadeDuration <= 0) {
        tintFrom_ = tintTo_ = tint_ = target;
        fadeElapsed_ = colors.fadeDuration;
    } else {
        // A new target restarts the fade from the tint shown now, so a press released halfway
        // turns back without a jump. With fadeDuration 0.1 and frames of 0.02 s, the first frame
        // goes a fifth of the way.
        if (!(target == tintTo_)) {
            tintFrom_ = tint_;
            tintTo_ = target;
            fadeElapsed_ = 0;
        }
        fadeElapsed_ += Time::UnscaledDeltaTime();
        tint_ = Color::Lerp(tintFrom_, tintTo_, math::Clamp01(fadeElapsed_ / colors.fadeDuration));
    }
    if (Graphic* g = Target()) g->SetTint(tint_);
}

void Button::OnEnable() {
    pointerDown_ = false;
    UpdateTint(true);
}

void Button::OnDisable() {
    pointerDown_ = false;
    if (Graphic* g = Target()) g->SetTint(Color{});
}

void Button::Update() { UpdateTint(false); }

void Button::OnPointerDown(const PointerEvent&) {
    if (IsInteractable()) pointerDown_ = true;
}

void Button::OnPointerUp(const PointerEvent&) { pointerDown_ = false; }

void Button::OnPointerClick(const PointerEvent&) { Press(); }

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace platform
