// Font files are checked against their own length before the rasteriser reads them: a broken
// file is refused with a clear line, and the default font falls back to another shipped one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/ui/Font.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::TestWorld;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const fs::path kFonts = fs::path(SLOWFIRE_SOURCE_ASSETS) / "Resources" / "Fonts";

Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const Bytes& b) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a font is loaded from it.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Reads n bytes, at most 4, with the highest first, as TrueType files store numbers: 01 2C gives
// 300. Nothing checks the range, so at + n must lie inside b.
uint32_t Get(const Bytes& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// The counterpart of Get: fills from the last byte backwards, so 300 in 2 bytes becomes 01 2C.
// Bits of v above n bytes are dropped.
void Put(Bytes& b, size_t at, int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
}

// Where the table directory's record of `tag` sits.
size_t Record(const Bytes& b, const char* tag) {
    // The table count is at offset 4 and the 16-byte records start at 12: tag, checksum, offset at
    // +8, length at +12.
    for (size_t i = 0, n = Get(b, 4, 2); i < n; ++i)
        if (std::memcmp(&b[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
size_t TableAt(const Bytes& b, const char* tag) { return Get(b, Record(b, tag) + 8, 4); }

// The first composite glyph's offset in the file.
size_t FirstComposite(const Bytes& b) {
    // 1 here means that loca holds 4-byte offsets; otherwise it holds 2-byte halves of them, so an
    // entry of 300 stands for byte 600 of glyf.
    const bool longLoca = Get(b, TableAt(b, "head") + 50, 2) == 1;
    const size_t loca = TableAt(b, "loca"), glyf = TableAt(b, "glyf");
    for (size_t g = 0, n = Get(b, TableAt(b, "maxp") + 4, 2); g < n; ++g) {
        const size_t at = longLoca ? Get(b, loca + 4 * g, 4) : 2 * Get(b, loca + 2 * g, 2);
        const size_t next = longLoca ? Get(b, loca + 4 * g + 4, 4) : 2 * Get(b, loca + 2 * g + 2, 2);
        // Equal neighbours in loca mark a glyph without an outline, which has no header to read. A
        // negative contour count marks a composite.
        if (next > at && static_cast<int16_t>(Get(b, glyf + at, 2)) < 0) return glyf + at;
    }
    ADD_FAILURE() << "no composite glyph";
    return 0;
}

TEST(FontFile, ShippedFontsPassTheCheck) {
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        auto font = Font::FromFile(kFonts / name);
        ASSERT_TRUE(font);
        EXPECT_GT(font->GlyphIndex('A'), 0);
        // 0x110000 is one past the last Unicode code point, so it must map to glyph 0, the missing
        // glyph.
        EXPECT_EQ(font->GlyphIndex(0x110000), 0);
        FontAtlas& atlas = font->Atlas(32);
        EXPECT_GT(atlas.Rasterised('A').x1, atlas.Rasterised('A').x0);
        EXPECT_NE(atlas.Kerning('A', 'V'), 0.f) << "pair adjustments still read";
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}

TEST(FontFile, BrokenFilesAreRefusedBeforeTheRasteriserReadsThem) {
    const Bytes good = ReadFile(kFonts / "DejaVuSans.ttf");
    // Makes sure that the font was read and that the fixed cuts below, at 4096 bytes or less,
    // really shorten it.
    ASSERT_GT(good.size(), 100000u);
    const struct {
        const char* name;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"header only", [](Bytes& b) { b.resize(11); }},
        {"directory cut", [](Bytes& b) { b.resize(100); }},
        {"cut after the directory", [](Bytes& b) { b.resize(4096); }},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"last byte gone", [](Bytes& b) { b.pop_back(); }},
        {"glyf longer than the file",
         [](Bytes& b) { Put(b, Record(b, "glyf") + 12, 4, static_cast<uint32_t>(b.size())); }},
        {"table offset past the end", [](Bytes& b) { Put(b, Record(b, "hmtx") + 8, 4, 0xFFFFFF00u); }},
        {"character map past its table",
         [](Bytes& b) {
             const size_t cmap = TableAt(b, "cmap");
             // Every encoding record is spoilt, so the check cannot pass by picking another one.
             // Records are 8 bytes from +4, with the offset in their second half.
             for (size_t i = 0, n = Get(b, cmap + 2, 2); i < n; ++i) Put(b, cmap + 8 + 8 * i, 4, 0x7FFFFF00u);
         }},
        {"more metrics than hmtx holds", [](Bytes& b) { Put(b, TableAt(b, "hhea") + 34, 2, 0xFFFF); }},
        {"glyph locations past glyf",
         [](Bytes& b) {
             const bool longLoca = Get(b, TableAt(b, "head") + 50, 2) == 1;
             // loca has one entry more than there are glyphs; the extra one is the end of the last
             // glyph.
             const size_t last = TableAt(b, "loca") + (longLoca ? 4 : 2) * Get(b, TableAt(b, "maxp") + 4, 2);
             // In the short form 0xFFF0 is read as twice that, 131040 bytes.
             Put(b, last, longLoca ? 4 : 2, longLoca ? 0x7FFFFFF0u : 0xFFF0u);
         }},
        {"composite glyph inside itself",
         [](Bytes& b) {
             const size_t at = FirstComposite(b);
             const size_t loca = TableAt(b, "loca"), glyf = TableAt(b, "glyf");
             const bool longLoca = Get(b, TableAt(b, "head") + 50, 2) == 1;
             // Looks up the glyph number that belongs to the offset. There is no end test: the
             // loop relies on at having come from an entry of loca.
             for (size_t g = 0;; ++g)
                 if ((longLoca ? Get(b, loca + 4 * g, 4) : 2 * Get(b, loca + 2 * g, 2)) + glyf == at) {
                     // The 10-byte glyph header and 2 bytes of flags come first, then the index of
                     // the first component, which is overwritten here.
                     Put(b, at + 12, 2, static_cast<uint32_t>(g));
                     break;
                 }
         }},
        {"zero units per em", [](Bytes& b) { Put(b, TableAt(b, "head") + 18, 2, 0); }},
        {"CFF outlines", [](Bytes& b) { std::memcpy(b.data(), "OTTO", 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so one kind of damage cannot hide another.
        Bytes bytes = good;
        c.spoil(bytes);
        LogCapture log;
        EXPECT_FALSE(Font::FromMemory(bytes, "spoilt.ttf"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "spoilt.ttf is not a usable TrueType font ("));
    }
}

TEST(FontFile, TheDefaultFallsBackToAnotherShippedFont) {
    const Bytes regular = ReadFile(kFonts / "DejaVuSans.ttf"), bold = ReadFile(kFonts / "DejaVuSans-Bold.ttf");
    const Bytes cut(regular.begin(), regular.begin() + 4096);
    const struct {
        const char* name;
        Bytes regular, bold;
        const char* chosen;  // nullptr: none usable
        const char* logged;
    } cases[] = {
        {"regular cut", cut, bold, "Fonts/DejaVuSans-Bold", "unusable; using Fonts/DejaVuSans-Bold"},
        {"both cut", cut, Bytes(bold.begin(), bold.begin() + 4096), nullptr, "no usable font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.Path() / "Resources" / "Fonts");
        WriteFile(dir.Path() / "Resources" / "Fonts" / "DejaVuSans.ttf", c.regular);
        WriteFile(dir.Path() / "Resources" / "Fonts" / "DejaVuSans-Bold.ttf", c.bold);
        // The world is rooted in the temporary folder, so Default finds these two files and not
        // the shipped ones.
        TestWorld world(dir.Path());
        LogCapture log;
        auto font = Font::Default();
        if (c.chosen) {
            ASSERT_TRUE(font);
            EXPECT_EQ(font->ResourcePath(), c.chosen);
        } else {
            EXPECT_FALSE(font);
        }
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        // Holds for the empty result as well: asking again after a failure still gives no font.
        EXPECT_EQ(Font::Default(), font) << "the choice is kept";
    }
}

}  // namespace
