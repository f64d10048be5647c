// Font files: any bytes are refused by the font check or handed to the rasteriser, which then
// measures, kerns, outlines and draws glyphs without reading outside the file.
#include <stb/stb_truetype.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/ui/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    auto font = platform::Font::FromMemory(std::vector<uint8_t>(data, data + size), "fuzz.ttf");
    if (!font) return 0;
    // Code points the game draws, ones past the maps, and ones past Unicode.
    static const uint32_t text[] = {'A',     'V',      'a',      'g',         '0',        ' ',
                                    0xE9,    0x416,    0x20AC,   0xFFFD,      0xFFFF,     0x10000,
                                    0x1F600, 0x10FFFF, 0x110000, 0x80000000u, 0xFFFFFFFFu};
    for (int pixels : {1, 24, 64}) {
        platform::FontAtlas& atlas = font->Atlas(pixels);
        uint32_t previous = 0;
        for (uint32_t cp : text) {
            const platform::FontAtlas::Glyph& g = atlas.Rasterised(cp);
            // A glyph's box may be inverted in the file; such a glyph draws as nothing, and a drawn
            // one lies inside the atlas.
            if (g.x1 > g.x0 && g.y1 > g.y0)
                FUZZ_CHECK(g.atlasX + (g.x1 - g.x0) <= atlas.Width() && g.atlasY + (g.y1 - g.y0) <= atlas.Height());
            (void)atlas.Kerning(previous, cp);
            previous = cp;
        }
    }
    // The first glyphs by index, outlines included, whatever the character map names.
    const stbtt_fontinfo& info = font->Info();
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, 32);
    for (int glyph = 0; glyph < 64 && glyph < info.numGlyphs; ++glyph) {
        stbtt_vertex* vertices = nullptr;
        const int count = stbtt_GetGlyphShape(&info, glyph, &vertices);
        FUZZ_CHECK(count >= 0);
        stbtt_FreeShape(&info, vertices);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0 && w <= 256 && h <= 256) {
            std::vector<unsigned char> bitmap(static_cast<size_t>(w) * static_cast<size_t>(h));
            stbtt_MakeGlyphBitmap(&info, bitmap.data(), w, h, w, scale, scale, glyph);
        }
    }
    return 0;
}
