#pragma once
// Places the glyphs of a text inside a rectangle: paragraphs split at '\n', greedy word
// wrap (a word longer than the line breaks between letters), nine-way alignment, line
// spacing, and optional truncation of lines that do not fit vertically. Metrics come from
// a font atlas at the raster size; positions are in the element's local units.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UITypes.h"

namespace platform {

class FontAtlas;

struct TextLayoutSettings {
    float fontSize = 14;  // UI units
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = false;
    Rect rect;
};

struct TextLayout {
    struct Glyph {
        uint32_t codepoint;
        Rect quad;  // local units
    };
    std::vector<Glyph> glyphs;  // blank glyphs (spaces) are left out
    int lineCount = 0;          // lines placed
    int totalLines = 0;         // lines before truncation
    Vec2 extent{0.0f};          // widest line, block height (units)
    bool fits = true;           // every line lies inside the rectangle
};

// `atlas` supplies metrics at the raster size; its pixel size over fontSize is the number
// of raster pixels per unit.
TextLayout LayoutText(const std::u32string& text, FontAtlas& atlas, const TextLayoutSettings& settings);

// Invalid sequences decode to U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace platform
