/*
 * Enters the UI component types in ComponentRegistry and exposes some of their properties to
 * AnimatedProperties as setter and getter pairs over float arrays. One helper builds the colour
 * and alpha pairs for a graphic type, the other wraps Vec2 accessors of RectTransform. The lambdas
 * cast Component to a concrete type without a check, so the type string has to name the same type
 * as the cast.
 */
#include "platform/ui/RegisterUI.h"

#include "platform/animation/AnimatedProperties.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIScrollSnapping.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace platform {
namespace {

// T must offer SetColor, GetColor, SetAlpha and GetAlpha. The cast goes to T itself because
// Component and Graphic are separate bases of a class such as Image, and a static_cast cannot go
// straight from one to the other.
template <class T>
void RegisterGraphicProperties(const char* type) {
    // The count is the length of the float array: 4 here matches indices 0 to 3 in both lambdas,
    // so change them together.
    AnimatedProperties::Register(
        type, "color", 4,
        [](Component& c, const float* v) {
            static_cast<T&>(c).SetColor({v[0], v[1], v[2], v[3]});
        },
        [](Component& c, float* out) {
            const Color k = static_cast<T&>(c).GetColor();
            out[0] = k.r;
            out[1] = k.g;
            out[2] = k.b;
            out[3] = k.a;
        });
    AnimatedProperties::Register(
        type, "alpha", 1, [](Component& c, const float* v) { static_cast<T&>(c).SetAlpha(v[0]); },
        [](Component& c, float* out) { out[0] = static_cast<T&>(c).GetAlpha(); });
}

// The member pointers are captured by value, so the lambdas stay valid after this function
// returns. Using the setters keeps the Transform in step: an animated sizeDelta also places the
// children again.
void RegisterVec2(const char* property, Vec2 (RectTransform::*get)() const, void (RectTransform::*set)(Vec2)) {
    AnimatedProperties::Register(
        "RectTransform", property, 2,
        [set](Component& c, const float* v) { (static_cast<RectTransform&>(c).*set)(Vec2(v[0], v[1])); },
        [get](Component& c, float* out) {
            const Vec2 p = (static_cast<RectTransform&>(c).*get)();
            out[0] = p.x;
            out[1] = p.y;
        });
}

}  // namespace

void RegisterUIComponents() {
    // The string is given separately from the type, so renaming a class does not rename its entry.
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<Mask>("Mask");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<UIScrollSnapping>("UIScrollSnapping");
    ComponentRegistry::Register<EventSystem>("EventSystem");

    RegisterVec2("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition);
    RegisterVec2("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
    RegisterGraphicProperties<Image>("Image");
    RegisterGraphicProperties<Text>("Text");
    // Written out by hand because alpha is a plain member here, assigned directly, while the
    // graphic helper needs colour and alpha accessors.
    AnimatedProperties::Register(
        "CanvasGroup", "alpha", 1, [](Component& c, const float* v) { static_cast<CanvasGroup&>(c).alpha = v[0]; },
        [](Component& c, float* out) { out[0] = static_cast<CanvasGroup&>(c).alpha; });
}

}  // namespace platform
