#pragma once
// What a drawable UI component (Image, Text) offers the UI system: its colour, whether
// pointer rays hit it, and its triangles in the element's local space. A concrete graphic
// derives from Component and from this interface.
#include "platform/math/Math.h"

namespace platform {

class RectTransform;
class UIMeshBuilder;

class Graphic {
public:
    virtual ~Graphic() = default;

    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& c) = 0;
    virtual bool IsRaycastTarget() const = 0;
    // Emits the triangles for `rect`; the builder holds the transform, clip and colour.
    virtual void Populate(UIMeshBuilder& mesh, const RectTransform& rect) = 0;

    float GetAlpha() const { return GetColor().a; }
    void SetAlpha(float a) {
        Color c = GetColor();
        c.a = a;
        SetColor(c);
    }

    // A runtime colour multiplier owned by a selectable (a button's state tint); not stored.
    const Color& Tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }

private:
    Color tint_{};
};

}  // namespace platform
