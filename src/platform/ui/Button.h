#pragma once
// A pressable element: click listeners run when the pointer is released over the button it
// went down on, if the button is active, interactable and every canvas group above allows
// interaction. The target graphic (an Image, by default the one on this object, else any
// graphic here) is tinted for the state: normal, pressed while held, disabled when not
// interactable; tints fade over fadeDuration seconds of real time.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class FieldSink;
class Graphic;
class Image;

class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    enum class Transition { None, ColorTint, COUNT };
    struct ColorBlock {
        Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
        Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
        Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
        float colorMultiplier = 1.0f;
        float fadeDuration = 0.1f;  // real seconds
        static void Fields(FieldSink& f);
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Image> targetGraphic;
    UIEvent<> onClick;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool on) { interactable = on; }
    // Own flag, canvas groups above, active and enabled.
    bool IsInteractable() const;
    // Clicks from code (the back key, a bot): runs the listeners when interactable.
    void Press();

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Fields(FieldSink& f);

private:
    Graphic* Target() const;
    Color StateColor() const;
    void UpdateTint(bool instant);

    bool pointerDown_ = false;
    Color tintFrom_{}, tintTo_{}, tint_{};
    float fadeElapsed_ = 0;
};

}  // namespace platform
