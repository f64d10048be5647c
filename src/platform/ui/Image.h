#pragma once
// A sprite (or plain colour when there is none) drawn over the element's rectangle, whole
// or partly filled. A filled image covers the fraction fillAmount of its rectangle:
// horizontally or vertically from the fill origin's edge, or as a radial 360 fan that sweeps
// from the origin's side (0 bottom, 1 right, 2 top, 3 left) about the centre. The sweep
// angle is measured in the sprite's square texture space, as with the usual radial fill.
#include <memory>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UITypes.h"

namespace platform {

class FieldSink;
class Texture;

class Image : public Component, public Graphic {
public:
    enum class Type { Simple, Filled, COUNT };
    enum class FillMethod { Horizontal, Vertical, Radial360, COUNT };

    std::shared_ptr<Texture> sprite;
    Color color{};
    bool raycastTarget = true;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
    // 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Fits the sprite's aspect inside the rectangle, keeping the pivot's relative place.
    bool preserveAspect = false;

    float FillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);
    // Size delta := the sprite's pixel size.
    void SetNativeSize();

    Color GetColor() const override { return color; }
    void SetColor(const Color& c) override { color = c; }
    bool IsRaycastTarget() const override { return raycastTarget; }
    void Populate(UIMeshBuilder& mesh, const RectTransform& rect) override;

    void Awake() override;

    static void Fields(FieldSink& f);

private:
    void FillLinear(UIMeshBuilder& mesh, const Rect& r, float amount) const;
    void FillRadial(UIMeshBuilder& mesh, const Rect& r, float amount) const;

    float fillAmount_ = 1.0f;
};

}  // namespace platform
