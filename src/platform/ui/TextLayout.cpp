/*
 * Converts UTF-8 to code points and arranges them as positioned glyph rectangles. LayoutText
 * splits the text at newlines, has BreakParagraph wrap the pieces using widths from Measure, drops
 * lines that do not fit when truncating, and then places the glyphs line by line. Widths and pen
 * positions are in the atlas's raster pixels, while the rectangle and the results are in local
 * units; one scale factor joins the two.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

#include "platform/ui/Font.h"

namespace platform {

// Malformed input does not stop the decoding: a bad byte becomes U+FFFD, the replacement
// character.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size()) {
                ok = false;
                break;
            }
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC, the euro sign.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over the lead byte alone, not the length it announced, so a good character
            // after it survives: E2 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {

struct Line {
    size_t begin, end;  // [begin, end) of the text, trailing spaces excluded
};

// Keeps references, so the text and the atlas must outlive it. Its sum of kerning and advances
// must match the pen movement in LayoutText, or aligned lines would be shifted.
class Measure {
public:
    Measure(const std::u32string& text, FontAtlas& atlas) : text_(text), atlas_(atlas) {}
    // Width in raster pixels of [begin, end) up to the right edge of the last advance.
    float Width(size_t begin, size_t end) {
        float w = 0;
        for (size_t i = begin; i < end; ++i) {
            if (i > begin) w += atlas_.Kerning(text_[i - 1], text_[i]);
            w += atlas_.Metrics(text_[i]).advance;
        }
        return w;
    }

private:
    const std::u32string& text_;
    FontAtlas& atlas_;
};

size_t TrimEnd(const std::u32string& t, size_t begin, size_t end) {
    while (end > begin && t[end - 1] == U' ') --end;
    return end;
}

void BreakParagraph(const std::u32string& t, size_t begin, size_t end, bool wrap, float maxWidth, Measure& m,
                    std::vector<Line>& lines) {
    // An empty paragraph still yields a line, which is how blank lines keep their height.
    if (!wrap || begin == end) {
        lines.push_back({begin, TrimEnd(t, begin, end)});
        return;
    }
    size_t pos = begin;
    while (pos < end) {
        // `fit` is the end of the last word that fitted, `j` where the scan goes on. With letters
        // and spaces 10 wide and a limit of 55, "aa bb cc" fits up to "aa bb" (50) but not whole
        // (80), so the line ends there and the next starts at "cc".
        size_t fit = pos;
        size_t j = pos;
        while (j < end) {
            size_t k = j;
            while (k < end && t[k] == U' ') ++k;
            while (k < end && t[k] != U' ') ++k;
            if (m.Width(pos, TrimEnd(t, pos, k)) <= maxWidth + 0.01f) {
                fit = k;
                j = k;
                continue;
            }
            if (fit == pos) {
                // The first word alone is too wide: break it between letters, at least one.
                size_t cut = pos + 1;
                while (cut < k && m.Width(pos, cut + 1) <= maxWidth + 0.01f) ++cut;
                // At least one letter is taken even if it is too wide, so `pos` advances and the
                // outer loop ends.
                fit = cut;
            }
            break;
        }
        lines.push_back({pos, TrimEnd(t, pos, fit)});
        pos = fit;
        while (pos < end && t[pos] == U' ') ++pos;  // a wrapped line starts at its word
    }
}

}  // namespace

TextLayout LayoutText(const std::u32string& text, FontAtlas& atlas, const TextLayoutSettings& s) {
    TextLayout out;
    if (s.fontSize <= 0) return out;
    // Size 14 with a 21 pixel atlas gives 0.667 units per pixel, so a rectangle 100 units wide
    // allows lines of 150 pixels.
    const float k = s.fontSize / static_cast<float>(atlas.PixelSize());  // units per raster pixel
    const float maxWidthPx = s.rect.width / k;
    Measure measure(text, atlas);

    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The extra pass at the end closes the last paragraph, so text ending in a newline gets a
        // final empty line.
        if (i == text.size() || text[i] == U'\n') {
            BreakParagraph(text, start, i, s.wrap, maxWidthPx, measure, lines);
            start = i + 1;
        }
    }
    // For an empty string the loop above has added one empty line, which would give the block a
    // height.
    if (text.empty()) lines.clear();
    out.totalLines = static_cast<int>(lines.size());

    const float lineAdvance = atlas.LineHeight() * s.lineSpacing * k;
    const float glyphHeight = (atlas.Ascent() - atlas.Descent()) * k;
    // One full glyph height plus an advance per further line: with 12 and 15, three lines take 42.
    auto blockHeight = [&](size_t n) { return n == 0 ? 0.0f : glyphHeight + static_cast<float>(n - 1) * lineAdvance; };
    size_t shown = lines.size();
    if (s.truncate)
        while (shown > 0 && blockHeight(shown) > s.rect.height + 0.01f) --shown;
    out.lineCount = static_cast<int>(shown);

    const float height = blockHeight(shown);
    const float top = s.rect.YMax() - (s.rect.height - height) * AnchorFractionFromTop(s.alignment);
    const float fx = AnchorFractionX(s.alignment);
    float widest = 0;
    for (size_t li = 0; li < shown; ++li) {
        const Line& line = lines[li];
        const float width = measure.Width(line.begin, line.end) * k;
        widest = std::max(widest, width);
        // Y grows upwards, so later lines get smaller values.
        const float baseline = top - atlas.Ascent() * k - static_cast<float>(li) * lineAdvance;
        const float x0 = s.rect.x + (s.rect.width - width) * fx;
        float pen = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) pen += atlas.Kerning(text[i - 1], text[i]);
            const FontAtlas::Glyph& g = atlas.Metrics(text[i]);
            // Glyphs without a bitmap area get no quad but still move the pen.
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                const Rect quad{x0 + (pen + static_cast<float>(g.x0)) * k, baseline - static_cast<float>(g.y1) * k,
                                static_cast<float>(g.x1 - g.x0) * k, static_cast<float>(g.y1 - g.y0) * k};
                out.glyphs.push_back({text[i], quad});
            }
            pen += g.advance;
        }
    }
    out.extent = Vec2(widest, height);
    // Tests the height of the lines before truncation. With the shortened count, cut text would
    // pass as fitting and the best fit search in Text would settle on sizes that lose lines.
    out.fits = widest <= s.rect.width + 0.01f && blockHeight(lines.size()) <= s.rect.height + 0.01f;
    return out;
}

}  // namespace platform
