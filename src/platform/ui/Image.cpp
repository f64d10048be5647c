/*
 * Turns an image's rectangle into textured triangles, whole or partly filled. Populate first
 * shrinks the rectangle to the sprite's proportions if asked, then emits one full quad, a cropped
 * quad from FillLinear or a triangle fan from FillRadial. Both fill paths take texture coordinates
 * from the position in the fitted rectangle, so a partial fill uncovers the picture instead of
 * squeezing it.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIMesh.h"

namespace platform {

template <>
struct EnumNames<Image::Type> {
    static constexpr std::array<const char*, 2> names{"Simple", "Filled"};
    static_assert(names.size() == static_cast<size_t>(Image::Type::COUNT));
};
template <>
struct EnumNames<Image::FillMethod> {
    static constexpr std::array<const char*, 3> names{"Horizontal", "Vertical", "Radial360"};
    static_assert(names.size() == static_cast<size_t>(Image::FillMethod::COUNT));
};

void Image::Fields(FieldSink& f) {
    f("sprite", &Image::sprite);
    f("color", &Image::color);
    f("raycastTarget", &Image::raycastTarget);
    f("imageType", &Image::type);  // "type" names the component in a template
    f("fillMethod", &Image::fillMethod);
    f("fillOrigin", &Image::fillOrigin);
    f("fillAmount", &Image::fillAmount_);
    f("fillClockwise", &Image::fillClockwise);
    f("preserveAspect", &Image::preserveAspect);
}

void Image::Awake() {
    EnsureRectTransform(GetSceneObject());
    fillAmount_ = math::Clamp01(fillAmount_);  // templates write the field directly
}

void Image::SetFillAmount(float amount) { fillAmount_ = math::Clamp01(amount); }

// Leaves the size as it is when there is no sprite or no RectTransform.
void Image::SetNativeSize() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || !sprite) return;
    rt->SetSizeDelta(Vec2(static_cast<float>(sprite->Width()), static_cast<float>(sprite->Height())));
}

namespace {

// Texture coordinate of a local point of the rectangle (v downwards from the top row).
Vec2 UvOf(const Rect& r, Vec2 p) {
    // A rectangle with no width or height gets coordinate 0 on that axis instead of a division by
    // zero.
    return {r.width != 0 ? (p.x - r.x) / r.width : 0.0f, r.height != 0 ? (r.YMax() - p.y) / r.height : 0.0f};
}

}  // namespace

void Image::Populate(UIMeshBuilder& mesh, const RectTransform& rt) {
    Rect r = rt.GetRect();
    if (preserveAspect && sprite && sprite->Width() > 0 && sprite->Height() > 0 && r.width > 0 && r.height > 0) {
        const float spriteRatio = static_cast<float>(sprite->Width()) / static_cast<float>(sprite->Height());
        const float rectRatio = r.width / r.height;
        const Vec2 pivot = rt.Pivot();
        // The longer side gives way and the pivot point stays put. A 200x100 sprite in a 100x100
        // rectangle with pivot.y 0.5 gets height 50 and moves up by 25.
        if (spriteRatio > rectRatio) {
            const float old = r.height;
            r.height = r.width / spriteRatio;
            r.y += (old - r.height) * pivot.y;
        } else {
            const float old = r.width;
            r.width = r.height * spriteRatio;
            r.x += (old - r.width) * pivot.x;
        }
    }
    mesh.SetTexture(sprite);
    // Clamped again because Fields exposes the raw member, which can be written without
    // SetFillAmount.
    const float amount = math::Clamp01(fillAmount_);
    if (type == Type::Simple || amount >= 1.0f) {
        mesh.AddQuad(r, {0.0f, 0.0f}, {1.0f, 1.0f});
        return;
    }
    if (amount <= 0.0f) return;
    if (fillMethod == FillMethod::Radial360)
        FillRadial(mesh, r, amount);
    else
        FillLinear(mesh, r, amount);
}

// Origin 1 fills from the right or top, any other value from the left or bottom. With width 200,
// amount 0.25 and origin 1, the part is 50 wide and u runs from 0.75 to 1.
void Image::FillLinear(UIMeshBuilder& mesh, const Rect& r, float amount) const {
    Rect part = r;
    if (fillMethod == FillMethod::Horizontal) {
        part.width = r.width * amount;
        if (fillOrigin == 1) part.x = r.XMax() - part.width;
    } else {
        part.height = r.height * amount;
        if (fillOrigin == 1) part.y = r.YMax() - part.height;
    }
    mesh.AddQuad(part, UvOf(r, {part.x, part.YMax()}), UvOf(r, {part.XMax(), part.y}));
}

void Image::FillRadial(UIMeshBuilder& mesh, const Rect& r, float amount) const {
    // Work in the square [-1, 1]^2 and map to the rectangle, so the sweep angle is the
    // fraction of a full turn whatever the aspect.
    static constexpr float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};
    // Origins 0 to 3 start at the bottom, right, top and left; values outside are clamped.
    const float start = kStart[std::clamp(fillOrigin, 0, 3)];
    const float dir = fillClockwise ? -1.0f : 1.0f;  // y is up: clockwise is decreasing angle
    const float sweep = 360.0f * amount;

    // Dividing by the larger component pushes the unit vector out to the square's edge: 45 degrees
    // gives (1, 1). That component is at least about 0.7, so the division is well defined.
    auto boundary = [](float degrees) {
        const float a = degrees * math::DEG2RAD;
        const Vec2 d(std::cos(a), std::sin(a));
        return d / std::max(std::abs(d.x), std::abs(d.y));
    };
    auto toLocal = [&r](Vec2 n) {
        return Vec2(r.x + (n.x + 1.0f) * 0.5f * r.width, r.y + (n.y + 1.0f) * 0.5f * r.height);
    };

    // Outline: the start ray, every corner the sweep passes, the end ray.
    struct Stop {
        // Degrees travelled from the start ray in the fill direction, not an absolute angle.
        float along;
        Vec2 point;
    };
    // Room for the start ray, four corners and the end ray.
    Stop stops[6];
    int n = 0;
    stops[n++] = {0.0f, boundary(start)};
    float corners[4];
    int nc = 0;
    for (int i = 0; i < 4; ++i) {
        const float corner = 45.0f + 90.0f * static_cast<float>(i);
        // Adding 720 keeps the operand positive, as fmod keeps the sign. Clockwise from 270, the
        // corner at 225 gives 45 + 720, which reduces to 45. With amount 0.25 the sweep is 90, so
        // this corner is kept and the one at 315, reached after 315 degrees, is not.
        const float along = std::fmod(dir * (corner - start) + 720.0f, 360.0f);
        if (along > 0.0f && along < sweep) corners[nc++] = along;
    }
    // At most four values: an insertion sort (std::sort on this tiny array trips a false
    // array-bounds warning in GCC 12).
    for (int i = 1; i < nc; ++i)
        for (int j = i; j > 0 && corners[j - 1] > corners[j]; --j) std::swap(corners[j - 1], corners[j]);
    // Stops must follow the sweep order, since each neighbouring pair becomes a triangle.
    for (int i = 0; i < nc; ++i) stops[n++] = {corners[i], boundary(start + dir * corners[i])};
    stops[n++] = {sweep, boundary(start + dir * sweep)};

    const Vec2 centre = toLocal({0.0f, 0.0f});
    const Vec2 centreUv = UvOf(r, centre);
    // Having a stop at each passed corner keeps the outer edges on the rectangle's border; a chord
    // across a corner would cut it off. The winding reverses with fillClockwise.
    for (int i = 0; i + 1 < n; ++i) {
        const Vec2 a = toLocal(stops[i].point), b = toLocal(stops[i + 1].point);
        mesh.AddTriangle(centre, centreUv, a, UvOf(r, a), b, UvOf(r, b));
    }
}

}  // namespace platform
