/*
 * Lays out a string inside its rectangle and emits a textured quad for each glyph that has pixels,
 * preceded by offset copies when there is an outline. Populate takes glyph positions from Layout,
 * which recomputes them only when something in its key has changed. Layout leaves the chosen pixel
 * size in usedPixels_, and Populate opens the atlas with it, so Layout has to run first.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Texture.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEnumNames.h"
#include "platform/ui/UIMesh.h"

namespace platform {

// The static_assert checks only the number of names against COUNT; it cannot notice two swapped
// names, so their order must be kept by hand. The same goes for the two tables below.
template <>
struct EnumNames<Text::FontStyle> {
    static constexpr std::array<const char*, 2> names{"Normal", "Bold"};
    static_assert(names.size() == static_cast<size_t>(Text::FontStyle::COUNT));
};
template <>
struct EnumNames<Text::HorizontalWrapMode> {
    static constexpr std::array<const char*, 2> names{"Wrap", "Overflow"};
    static_assert(names.size() == static_cast<size_t>(Text::HorizontalWrapMode::COUNT));
};
template <>
struct EnumNames<Text::VerticalWrapMode> {
    static constexpr std::array<const char*, 2> names{"Truncate", "Overflow"};
    static_assert(names.size() == static_cast<size_t>(Text::VerticalWrapMode::COUNT));
};

void Text::Fields(FieldSink& f) {
    f("text", &Text::text);
    f("font", &Text::font);
    f("fontStyle", &Text::fontStyle);
    f("fontSize", &Text::fontSize);
    f("lineSpacing", &Text::lineSpacing);
    f("alignment", &Text::alignment);
    f("horizontalOverflow", &Text::horizontalOverflow);
    f("verticalOverflow", &Text::verticalOverflow);
    f("resizeTextForBestFit", &Text::resizeTextForBestFit);
    f("resizeTextMinSize", &Text::resizeTextMinSize);
    f("resizeTextMaxSize", &Text::resizeTextMaxSize);
    f("color", &Text::color);
    f("outlineColor", &Text::outlineColor);
    f("outlineWidth", &Text::outlineWidth);
    f("raycastTarget", &Text::raycastTarget);
}

void Text::Awake() { EnsureRectTransform(GetSceneObject()); }

// An assigned font wins; otherwise the default is fetched once and held in resolved_, and asked
// for again only while it is null. Bold falls back to the regular face when the font has none. The
// caller gets a non-owning pointer.
Font* Text::ResolveFont() {
    std::shared_ptr<Font> base = font;
    if (!base) {
        if (!resolved_) resolved_ = Font::Default();
        base = resolved_;
    }
    if (!base) return nullptr;
    if (fontStyle == FontStyle::Bold)
        if (auto bold = base->Bold()) return bold.get();
    return base.get();
}

namespace {
int PixelSizeFor(int size, float ppu) {
    // Size 14 at 1.5 pixels per unit gives 21; size 1 at 0.2 rounds to 0 and is raised to 1, so
    // the atlas size is at least one pixel.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * ppu)));
}
}  // namespace

const TextLayout& Text::Layout(float ppu) {
    Font* f = ResolveFont();
    auto* rt = GetComponent<RectTransform>();
    // Holds the inputs that affect glyph placement, including the rectangle and the scale, so a
    // resize triggers a new layout. Colour and outline are left out because they matter only when
    // drawing.
    Key key{text,
            f,
            fontSize,
            lineSpacing,
            alignment,
            horizontalOverflow == HorizontalWrapMode::Wrap,
            verticalOverflow == VerticalWrapMode::Truncate,
            resizeTextForBestFit,
            resizeTextMinSize,
            resizeTextMaxSize,
            rt ? rt->GetRect() : Rect{},
            ppu};
    if (cached_ && key == key_) return layout_;
    key_ = key;
    cached_ = true;
    // Cleared before the early returns, so a missing font or a non-positive scale yields an empty
    // layout, which is cached like any other result.
    layout_ = {};
    usedSize_ = fontSize;
    if (!f || ppu <= 0) return layout_;

    const std::u32string chars = DecodeUtf8(text);
    TextLayoutSettings s;
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.wrap = key.wrap;
    s.truncate = key.truncate;
    s.rect = key.rect;
    auto run = [&](int size) {
        // The layout works in UI units while the atlas is chosen in pixels, so the scale changes
        // glyph resolution and not the nominal size.
        s.fontSize = static_cast<float>(size);
        return LayoutText(chars, f->Atlas(PixelSizeFor(size, ppu)), s);
    };
    if (resizeTextForBestFit) {
        // Reversed limits collapse to the smaller one: min 40 and max 20 give lo = hi = 20.
        int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
        int hi = std::max(lo, resizeTextMaxSize);
        usedSize_ = lo;
        // Binary search for the largest size that fits, assuming that smaller sizes fit too. For
        // limits 10 to 40 where 30 is the largest fit, it tries 25, 33, 29, 31 and 30. If nothing
        // fits, usedSize_ stays at the lower limit.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (run(mid).fits) {
                usedSize_ = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    if (usedSize_ <= 0) return layout_;
    usedPixels_ = PixelSizeFor(usedSize_, ppu);
    // Laid out again because the last size tried in the search may be one that did not fit.
    layout_ = run(usedSize_);
    return layout_;
}

void Text::Populate(UIMeshBuilder& mesh, const RectTransform& /*rect*/) {
    const TextLayout& layout = Layout(mesh.PixelsPerUnit());
    Font* f = ResolveFont();
    if (!f || layout.glyphs.empty()) return;
    FontAtlas& atlas = f->Atlas(usedPixels_);
    // Rasterise first: the atlas may grow, which changes every glyph's texture coordinates.
    for (const auto& g : layout.glyphs) atlas.Rasterised(g.codepoint);
    mesh.SetTexture(atlas.GetTexture());
    // Read after the loop above, since growth of the atlas would change the divisors.
    const float w = static_cast<float>(atlas.Width()), h = static_cast<float>(atlas.Height());
    auto drawGlyphs = [&](Vec2 offset) {
        for (const auto& g : layout.glyphs) {
            const FontAtlas::Glyph& info = atlas.Rasterised(g.codepoint);
            // A glyph with no pixels, such as a space, needs no quad; its advance is already part
            // of the layout.
            if (info.x1 <= info.x0 || info.y1 <= info.y0) continue;
            // Atlas pixels become 0 to 1 coordinates: atlasX 64 in a width of 512 gives 0.125, and
            // a glyph 16 wide ends at 80 / 512 = 0.15625.
            const Vec2 uvTL(static_cast<float>(info.atlasX) / w, static_cast<float>(info.atlasY) / h);
            const Vec2 uvBR(static_cast<float>(info.atlasX + info.x1 - info.x0) / w,
                            static_cast<float>(info.atlasY + info.y1 - info.y0) / h);
            Rect q = g.quad;
            q.x += offset.x;
            q.y += offset.y;
            mesh.AddQuad(q, uvTL, uvBR);
        }
    };
    // Content may ask for anything; a few units at most keeps the glyphs legible.
    const float ow = std::isfinite(outlineWidth) ? std::clamp(outlineWidth, 0.0f, 16.0f) : 0.0f;
    if (ow > 0 && outlineColor.a > 0) {
        const Color textColor = mesh.CurrentColor();
        Color edge = outlineColor;
        // Scaled by the current alpha so the outline fades with the text: 0.5 under 0.8 becomes
        // 0.4.
        edge.a *= textColor.a;
        mesh.SetColor(edge);
        // About 1 / sqrt(2), which puts the diagonal copies at the same distance as the straight
        // ones: width 2 gives 1.414 on each axis.
        const float d = ow * 0.7071f;
        for (Vec2 o :
             {Vec2(ow, 0), Vec2(-ow, 0), Vec2(0, ow), Vec2(0, -ow), Vec2(d, d), Vec2(-d, d), Vec2(d, -d), Vec2(-d, -d)})
            drawGlyphs(o);
        mesh.SetColor(textColor);
    }
    // Drawn last, in the restored text colour, so the glyphs lie over their outline copies.
    drawGlyphs(Vec2(0.0f));
}

}  // namespace platform
