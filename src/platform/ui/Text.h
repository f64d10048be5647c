#pragma once
// A text label: UTF-8 text drawn with a TrueType font inside the element's rectangle, with
// nine-way alignment, line spacing, word wrap and an optional best fit that picks the
// largest font size (between the min and max sizes) at which the text fits. Glyphs are
// rasterised at the size they cover on the screen (font size x canvas scale). Bold picks
// the font's "-Bold" face when the font has one. The layout is cached until an input changes.
// An outline (the glyphs drawn first in outlineColor, shifted outlineWidth units in eight
// directions) keeps a label readable over whatever the scene shows behind it.
#include <memory>
#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UITypes.h"

namespace platform {

class FieldSink;
class Font;

class Text : public Component, public Graphic {
public:
    enum class FontStyle { Normal, Bold, COUNT };
    enum class HorizontalWrapMode { Wrap, Overflow, COUNT };
    enum class VerticalWrapMode { Truncate, Overflow, COUNT };

    std::string text;
    std::shared_ptr<Font> font;  // nullptr: the bundled default font
    FontStyle fontStyle = FontStyle::Normal;
    int fontSize = 14;  // UI units
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Overflow by default, so a label in a tight rectangle still shows its first line.
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    Color outlineColor{0, 0, 0, 1};  // its alpha is multiplied by the text's
    float outlineWidth = 0;          // UI units; 0: no outline
    bool raycastTarget = true;

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }

    // Lays the text out for a canvas of that scale (screen pixels per unit) and returns the
    // result in local units; the font size used is FontSizeUsed() (differs with best fit).
    const TextLayout& Layout(float pixelsPerUnit);
    int FontSizeUsed() const { return usedSize_; }

    Color GetColor() const override { return color; }
    void SetColor(const Color& c) override { color = c; }
    bool IsRaycastTarget() const override { return raycastTarget; }
    void Populate(UIMeshBuilder& mesh, const RectTransform& rect) override;

    void Awake() override;

    static void Fields(FieldSink& f);

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0;
        float lineSpacing = 0;
        TextAnchor alignment{};
        bool wrap = false, truncate = false, bestFit = false;
        int minSize = 0, maxSize = 0;
        Rect rect;
        float pixelsPerUnit = 0;
        bool operator==(const Key&) const = default;
    };
    Font* ResolveFont();

    std::shared_ptr<Font> resolved_;
    Key key_;
    bool cached_ = false;
    TextLayout layout_;
    int usedSize_ = 0;
    int usedPixels_ = 0;
};

}  // namespace platform
