#pragma once
// The structural check a TrueType file passes before its bytes go to the font rasteriser
// (stb_truetype), which reads wherever the file's offsets point. It walks every structure the
// rasteriser reads, as the rasteriser reads it, and refuses the file when one lies outside its
// table or the file: the table directory, cmap, head, hhea, hmtx, maxp, loca, every glyph
// outline (composites: no cycles, bounded depth, vertex count and coordinates), kern and the
// pair adjustments of GPOS. Outlines in CFF are refused (the rasteriser bounds them by 512 MB,
// not by their table).
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct FontCheckResult {
    std::string problem;  // "" when the font may be handed to the rasteriser
    int fontOffset = 0;   // where the font starts (a collection's first font)
    int numGlyphs = 0;    // glyph indices at or above this name no glyph
};

FontCheckResult CheckTrueType(const uint8_t* data, size_t size);

}  // namespace platform
