/*
 * Decides whether a font file can be given to stb_truetype, by following the offsets and counts
 * that library reads and stopping at the first one that does not fit. CheckTrueType finds the font
 * header and table directory, then checks the metrics, glyph outlines, character map and kerning
 * tables. The steps share one Reader, whose first failure sticks and turns later reads into 0, so
 * code can read several fields in a row and test Ok() before it loops or acts on them. Order
 * matters: the directory yields the table spans, and the glyph count sizes the later checks.
 * Limits on nesting, points and lookups also refuse fonts that fit but would cost too much.
 */
#include "platform/ui/FontCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace platform {

namespace {

constexpr int kMaxCompositeDepth = 16;
// What one glyph may cost the rasteriser: outline points after composites are expanded, and
// component records visited (a composite of empty composites costs records, not points).
constexpr uint64_t kMaxGlyphVertices = 1u << 20;
// Small files can reach this: three levels of composites, each with 200 components of the level
// below, already expand to over 8,000,000 records.
constexpr uint64_t kMaxGlyphRecords = 1u << 20;
// The rasteriser scans every pair adjustment subtable for each kerned pair; more than this many
// lookups, subtables and coverage entries together would stall text layout.
constexpr uint64_t kMaxPairWork = 1u << 20;
// Composite coordinates are converted to 16-bit integers; a margin keeps float rounding inside.
constexpr double kMaxCoordinate = 32000;

// Packs four characters in the order U32 reads them from the file, so the two compare directly:
// "head" is 0x68656164. Shorter tags need their trailing space, as in "CFF ".
constexpr uint32_t Tag(const char* s) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

// A byte range of the file; reads are relative to its start.
struct Span {
    // 64 bits wide, so that sums of 32-bit file offsets cannot wrap before they are compared.
    uint64_t start = 0, length = 0;
};

// Bounds-checked big-endian reads with a sticky failure: after the first read outside its span
// every read returns 0 and `problem` says where.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Ok() const { return problem.empty(); }
    // Keeps the first reason, since later ones may only follow from the zeros returned after it.
    // Returns false so that a caller can use it as the result of a test.
    bool Fail(const std::string& why) {
        if (problem.empty()) problem = why;
        return false;
    }
    // Compares with the span only, so a span must itself lie inside the file when it is made. The
    // count is held against what remains after the offset, which avoids an overflowing sum: length
    // 10, offset 8 and count 4 fails because 4 > 2. A count of 0 exactly at the end passes.
    bool In(const Span& s, uint64_t offset, uint64_t count, const char* what) {
        if (!Ok()) return false;
        if (offset > s.length || count > s.length - offset)
            return Fail(std::string(what) + " runs past the end of its table");
        return true;
    }
    uint8_t U8(const Span& s, uint64_t offset, const char* what) {
        return In(s, offset, 1, what) ? data_[s.start + offset] : 0;
    }
    uint16_t U16(const Span& s, uint64_t offset, const char* what) {
        if (!In(s, offset, 2, what)) return 0;
        const uint8_t* p = data_ + s.start + offset;
        return static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    int16_t S16(const Span& s, uint64_t offset, const char* what) { return static_cast<int16_t>(U16(s, offset, what)); }
    uint32_t U32(const Span& s, uint64_t offset, const char* what) {
        if (!In(s, offset, 4, what)) return 0;
        const uint8_t* p = data_ + s.start + offset;
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    }
    // The part of `s` from `offset` on, or an empty span (failed) when it starts past its end.
    Span Sub(const Span& s, uint64_t offset, const char* what) {
        if (!In(s, offset, 0, what)) return {};
        return {s.start + offset, s.length - offset};
    }
    size_t Size() const { return size_; }

    std::string problem;

private:
    const uint8_t* data_;
    size_t size_;
};

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct GlyphFacts {
    int state = 0;   // 0 unseen, 1 being walked (a cycle when met again), 2 done
    int height = 0;  // levels of composites below and including this glyph
    // Totals after expansion: a component used twice counts twice, although it is walked once.
    uint64_t vertices = 0, records = 0;
    Box box;
};

class GlyphWalker {
public:
    // The location list has one entry more than there are glyphs, hence the size of facts_. It is
    // taken from the member loca_, which is declared first and therefore already filled.
    GlyphWalker(Reader& r, Span glyf, std::vector<uint32_t> loca)
        : r_(r), glyf_(glyf), loca_(std::move(loca)), facts_(loca_.size() - 1) {}

    // Finished glyphs are remembered, so each outline is parsed once however many composites use
    // it.
    bool WalkAll() {
        for (size_t g = 0; g < facts_.size() && r_.Ok(); ++g) Walk(static_cast<int>(g), 0);
        return r_.Ok();
    }

private:
    // Mirrors stb_truetype's outline reader (stbtt__GetGlyphShapeTT) read for read.
    const GlyphFacts* Walk(int g, int depth) {
        // Stays valid through the recursion because facts_ is never resized.
        GlyphFacts& f = facts_[static_cast<size_t>(g)];
        if (f.state == 2) return &f;
        if (f.state == 1) {
            r_.Fail("glyph " + std::to_string(g) + " contains itself");
            return nullptr;
        }
        if (depth > kMaxCompositeDepth) {
            r_.Fail("composite glyphs nest deeper than " + std::to_string(kMaxCompositeDepth));
            return nullptr;
        }
        // Must be set before going into components, so that a chain leading back here is
        // recognised. After a failure it stays 1, which does not matter because the reader's
        // failure ends the walk.
        f.state = 1;
        const uint32_t begin = loca_[static_cast<size_t>(g)], end = loca_[static_cast<size_t>(g) + 1];
        // Equal offsets mean a glyph without an outline, such as a space; its counts and box stay
        // zero.
        if (begin != end) {
            const Span s{glyf_.start + begin, end - begin};
            const std::string where = "glyph " + std::to_string(g);
            if (!r_.In(s, 0, 10, where.c_str())) return nullptr;
            const int16_t contours = r_.S16(s, 0, "glyph header");
            // A positive count is a simple outline and a negative one a list of components; zero
            // contours leaves nothing more to read.
            if (contours > 0)
                Simple(s, contours, f, where);
            else if (contours < 0)
                Composite(s, f, depth, where);
        }
        if (!r_.Ok()) return nullptr;
        f.state = 2;
        return &f;
    }

    // Follows the layout in order: a 10-byte header, two bytes per contour end, the instruction
    // length and instructions, flags, x values, y values. Each part's length depends on the one
    // before, so p has to advance exactly as the data does. With 2 contours the flags start at 16
    // plus the instruction length.
    void Simple(const Span& s, int contours, GlyphFacts& f, const std::string& where) {
        const char* w = where.c_str();
        // Starts at -1 so that the first contour may end at point 0.
        int previous = -1;
        for (int c = 0; c < contours; ++c) {
            const int endPoint = r_.U16(s, 10 + 2 * static_cast<uint64_t>(c), w);
            // The reader counts contours by these ends; out of order, it writes past its buffer.
            if (endPoint <= previous && r_.Ok()) {
                r_.Fail(where + ": contour ends out of order");
                return;
            }
            previous = endPoint;
        }
        // Contour ends are point numbers, so ends 3 and 7 mean 8 points. A 16-bit end keeps this
        // at 65,536 or less, which bounds the flags buffer.
        const uint64_t points = static_cast<uint64_t>(previous) + 1;
        const uint64_t instructions = r_.U16(s, 10 + 2 * static_cast<uint64_t>(contours), w);
        uint64_t p = 12 + 2 * static_cast<uint64_t>(contours) + instructions;
        std::vector<uint8_t> flags(points);
        uint8_t flag = 0, repeat = 0;
        for (uint64_t i = 0; i < points && r_.Ok(); ++i) {
            if (repeat == 0) {
                flag = r_.U8(s, p++, w);
                // Bit 8 says that a count of further points with the same flag follows: a count of
                // 3 covers 4 points in all.
                if (flag & 8) repeat = r_.U8(s, p++, w);
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // Walks one axis and records its range. Values are differences from the previous point:
        // with shortBit set, one byte whose sign comes from sameBit; otherwise sameBit means
        // unchanged, with nothing to read, and its absence means a signed 16-bit step.
        auto coordinates = [&](uint8_t shortBit, uint8_t sameBit, int& lo, int& hi) {
            int32_t v = 0;
            lo = INT_MAX;
            hi = INT_MIN;
            for (uint64_t i = 0; i < points && r_.Ok(); ++i) {
                if (flags[i] & shortBit) {
                    const int32_t d = r_.U8(s, p++, w);
                    v += (flags[i] & sameBit) ? d : -d;
                } else if (!(flags[i] & sameBit)) {
                    v += r_.S16(s, p, w);
                    p += 2;
                }
                // Points are held in 16 bits, so the box uses the wrapped value: 33000 counts as
                // -32536.
                const int stored = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
                lo = std::min(lo, stored);
                hi = std::max(hi, stored);
            }
        };
        // x has to come before y, because the y data begins where this call leaves p.
        coordinates(2, 16, f.box.x0, f.box.x1);
        coordinates(4, 32, f.box.y0, f.box.y1);
        // A last contour of one off-curve point makes the reader look one point past its buffer.
        const int lastStart = contours > 1 ? r_.U16(s, 10 + 2 * static_cast<uint64_t>(contours - 2), w) + 1 : 0;
        // Example: contour ends 3 and 4 give lastStart 4 and 5 points, so the last contour is
        // point 4 alone; it is refused unless its flag has the on-curve bit, 1.
        if (r_.Ok() && static_cast<uint64_t>(lastStart) + 1 == points && !(flags[points - 1] & 1))
            r_.Fail(where + ": a one-point contour ends the outline off the curve");
        // An upper bound, not an exact count: 8 points in 2 contours count as 12.
        f.vertices = points + 2 * static_cast<uint64_t>(contours);
        f.records = 1;
    }

    // Reads one component record after another, adding each child's cost and placing its box. Cost
    // is checked after each addition, so the totals stop growing soon after a limit is crossed.
    void Composite(const Span& s, GlyphFacts& f, int depth, const std::string& where) {
        const char* w = where.c_str();
        uint64_t p = 10;
        bool more = true, any = false;
        // Starts inside out so that the first corner sets all four sides; it is stored only if
        // some component had points.
        Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        f.records = 1;
        while (more && r_.Ok()) {
            const uint16_t flags = r_.U16(s, p, w);
            const uint16_t component = r_.U16(s, p + 2, w);
            p += 4;
            // The first four numbers scale and turn, the last two move; a record without a
            // transform leaves the identity.
            double m[6] = {1, 0, 0, 1, 0, 0};
            if (flags & 2) {
                if (flags & 1) {
                    m[4] = r_.S16(s, p, w);
                    m[5] = r_.S16(s, p + 2, w);
                    p += 4;
                } else {
                    m[4] = static_cast<int8_t>(r_.U8(s, p, w));
                    m[5] = static_cast<int8_t>(r_.U8(s, p + 1, w));
                    p += 2;
                }
            }
            // Scales are fixed point with 16384 as 1.0, so a stored 8192 is 0.5. The three forms
            // are one scale for both axes, one for each axis, or a full 2 x 2 matrix.
            if (flags & (1 << 3)) {
                m[0] = m[3] = r_.S16(s, p, w) / 16384.0;
                p += 2;
            } else if (flags & (1 << 6)) {
                m[0] = r_.S16(s, p, w) / 16384.0;
                m[3] = r_.S16(s, p + 2, w) / 16384.0;
                p += 4;
            } else if (flags & (1 << 7)) {
                for (int k = 0; k < 4; ++k) m[k] = r_.S16(s, p + 2 * static_cast<uint64_t>(k), w) / 16384.0;
                p += 8;
            }
            // Read before the skips below, so that a skipped last component still ends the loop.
            more = flags & (1 << 5);
            if (!r_.Ok()) return;
            // The reader skips components that name no glyph.
            if (component >= facts_.size()) continue;
            const GlyphFacts* child = Walk(component, depth + 1);
            if (!child) return;
            // The reader recurses once per level, without a limit of its own.
            f.height = std::max(f.height, child->height + 1);
            // The depth test in Walk does not see levels below a finished glyph. If glyph 1 uses
            // glyph 0, glyph 2 uses glyph 1 and so on, each walk descends only one level, yet
            // glyph 17 gets height 17 and is refused here.
            if (f.height > kMaxCompositeDepth) {
                r_.Fail("composite glyphs nest deeper than " + std::to_string(kMaxCompositeDepth));
                return;
            }
            f.records += child->records;
            if (f.records > kMaxGlyphRecords) {
                r_.Fail(where + ": composite of too many parts");
                return;
            }
            // A child without points has no box to place, and its zero box would wrongly stretch
            // this one; its height and records are already counted.
            if (child->vertices == 0) continue;
            f.vertices += child->vertices;
            if (f.vertices > kMaxGlyphVertices) {
                r_.Fail(where + ": composite of too many points");
                return;
            }
            // The row lengths multiply the offset as well as the already scaled point. With scale
            // 0.5 and offset 20, x = 100 becomes 0.5 * (50 + 20) = 35.
            const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
            // A linear map takes the extremes of a box to its corners, so four corners bound each
            // point of the child.
            for (int corner = 0; corner < 4; ++corner) {
                const double x = corner & 1 ? child->box.x1 : child->box.x0;
                const double y = corner & 2 ? child->box.y1 : child->box.y0;
                const double tx = sx * (m[0] * x + m[2] * y + m[4]), ty = sy * (m[1] * x + m[3] * y + m[5]);
                if (std::fabs(tx) > kMaxCoordinate || std::fabs(ty) > kMaxCoordinate) {
                    r_.Fail(where + ": a component is placed outside the coordinate range");
                    return;
                }
                box.x0 = std::min(box.x0, static_cast<int>(tx));
                box.x1 = std::max(box.x1, static_cast<int>(tx));
                box.y0 = std::min(box.y0, static_cast<int>(ty));
                box.y1 = std::max(box.y1, static_cast<int>(ty));
            }
            any = true;
        }
        if (any) f.box = box;
    }

    Reader& r_;
    Span glyf_;
    std::vector<uint32_t> loca_;
    std::vector<GlyphFacts> facts_;
};

// The character map subtable the rasteriser picked, read as its glyph lookup
// (stbtt_FindGlyphIndex) reads it.
void CheckCharacterMap(Reader& r, const Span& map) {
    const uint16_t format = r.U16(map, 0, "cmap subtable");
    if (format == 0) {
        const uint16_t bytes = r.U16(map, 2, "cmap format 0");
        // The length counts the 6 bytes before the glyph array, so 262 bytes serve 256 codes. With
        // 6 or less there is no array to read.
        if (bytes > 6) r.In(map, 0, bytes, "cmap format 0");
    } else if (format == 6) {
        r.In(map, 10, 2 * static_cast<uint64_t>(r.U16(map, 8, "cmap format 6")), "cmap format 6");
    } else if (format == 12 || format == 13) {
        r.In(map, 16, 12 * static_cast<uint64_t>(r.U32(map, 12, "cmap format 12")), "cmap format 12");
    } else if (format == 4) {
        const char* w = "cmap format 4";
        // Four parallel arrays follow, one entry per segment, with two spare bytes after the
        // first. For 3 segments the ends start at 14, starts at 22, deltas at 28 and range offsets
        // at 34.
        const uint64_t segments = r.U16(map, 6, w) >> 1;
        const uint16_t searchRange0 = r.U16(map, 8, w) >> 1;
        const uint16_t entrySelector = r.U16(map, 10, w);
        const uint16_t rangeShift = r.U16(map, 12, w) >> 1;
        // Every code point below 0x10000 takes its own path through the binary search.
        for (uint32_t cp = 0; cp <= 0xFFFF && r.Ok(); ++cp) {
            uint64_t search = 14;
            uint16_t searchRange = searchRange0;
            // The search steps come from the file and need not agree with the segment count, so
            // the search may leave the end array. Repeating it step by step shows where each code
            // point really reads.
            if (cp >= r.U16(map, search + 2 * static_cast<uint64_t>(rangeShift), w)) search += 2 * rangeShift;
            search -= 2;
            for (uint16_t e = entrySelector; e > 0 && r.Ok(); --e) {
                searchRange >>= 1;
                if (cp > r.U16(map, search + 2 * static_cast<uint64_t>(searchRange), w)) search += 2 * searchRange;
                // The range starts below 32768, so it reaches 0 within 15 halvings even when the
                // file asks for 65535 rounds.
                if (searchRange == 0) break;  // later rounds read the same place again
            }
            search += 2;
            const uint64_t item = static_cast<uint16_t>((search - 14) >> 1);
            const uint16_t start = r.U16(map, 14 + segments * 2 + 2 + 2 * item, w);
            const uint16_t last = r.U16(map, 14 + 2 * item, w);
            // The code point lies in a gap between segments, so no glyph entry is read for it.
            if (cp < start || cp > last) continue;
            const uint16_t offset = r.U16(map, 14 + segments * 6 + 2 + 2 * item, w);
            if (offset == 0) {
                r.U16(map, 14 + segments * 4 + 2 + 2 * item, w);
            } else {
                // The offset counts from its own place in the range offset array: with offset 4,
                // the code 2 past the segment start is read 8 bytes after that entry.
                r.U16(map, offset + (cp - start) * 2 + 14 + segments * 6 + 2 + 2 * item, w);
            }
        }
    } else {
        r.Fail("cmap subtable format " + std::to_string(format) + " is not supported");
    }
}

// The highest index a coverage table can give a glyph, or -1 when it covers none.
int64_t MaxCoverageIndex(Reader& r, const Span& gpos, uint64_t at) {
    const char* w = "GPOS coverage";
    const uint16_t format = r.U16(gpos, at, w);
    const uint64_t count = r.U16(gpos, at + 2, w);
    int64_t best = -1;
    if (format == 1) {
        r.In(gpos, at + 4, 2 * count, w);
        // In a plain list a glyph's index is its position, so 5 glyphs give 4.
        best = static_cast<int64_t>(count) - 1;
    } else if (format == 2) {
        r.In(gpos, at + 4, 6 * count, w);
        for (uint64_t i = 0; i < count && r.Ok(); ++i) {
            const int64_t first = r.U16(gpos, at + 4 + 6 * i, w), last = r.U16(gpos, at + 6 + 6 * i, w);
            // A range numbers its glyphs upwards from a stored index: glyphs 10 to 14 starting at
            // index 3 end at 7. Reversed ranges cover nothing.
            if (last >= first) best = std::max<int64_t>(best, r.U16(gpos, at + 8 + 6 * i, w) + last - first);
        }
    }
    return best;
}

// Checks that the entries fit: format 1 has two bytes per glyph after a 6-byte header, format 2
// has 6-byte ranges after a 4-byte one.
void CheckClassDefinition(Reader& r, const Span& gpos, uint64_t at) {
    const char* w = "GPOS class definition";
    const uint16_t format = r.U16(gpos, at, w);
    if (format == 1)
        r.In(gpos, at + 6, 2 * static_cast<uint64_t>(r.U16(gpos, at + 4, w)), w);
    else if (format == 2)
        r.In(gpos, at + 4, 6 * static_cast<uint64_t>(r.U16(gpos, at + 2, w)), w);
}

// The pair adjustments the rasteriser's kerning reads (stbtt__GetGlyphGPOSInfoAdvance).
void CheckPairPositioning(Reader& r, const Span& gpos) {
    const char* w = "GPOS";
    if (r.U16(gpos, 0, w) != 1 || r.U16(gpos, 2, w) != 0) return;  // read no further
    const uint64_t list = r.U16(gpos, 8, w);
    const uint16_t lookups = r.U16(gpos, list, w);
    uint64_t work = 0;
    // Adds to one total for the whole table, not one per lookup, because a kerned pair may have to
    // search through all of it.
    auto spend = [&](uint64_t units) {
        work += units;
        return work <= kMaxPairWork || r.Fail("GPOS pair adjustments too large to search");
    };
    for (uint64_t i = 0; i < lookups && r.Ok() && spend(1); ++i) {
        const uint64_t lookup = list + r.U16(gpos, list + 2 + 2 * i, w);
        const uint16_t type = r.U16(gpos, lookup, w);
        const uint16_t subtables = r.U16(gpos, lookup + 4, w);
        if (type != 2) continue;
        for (uint64_t k = 0; k < subtables && r.Ok() && spend(1); ++k) {
            const uint64_t table = lookup + r.U16(gpos, lookup + 6 + 2 * k, w);
            const uint16_t format = r.U16(gpos, table, w);
            const uint64_t coverage = table + r.U16(gpos, table + 2, w);
            // Charged before the coverage is read, and again for each subtable that points to it,
            // so many subtables sharing one large coverage still use up the budget.
            if (!spend(r.U16(gpos, coverage + 2, w))) return;
            const int64_t maxCoverage = MaxCoverageIndex(r, gpos, coverage);
            if (maxCoverage < 0) continue;
            const uint16_t valueFormat1 = r.U16(gpos, table + 4, w), valueFormat2 = r.U16(gpos, table + 6, w);
            // Kerning takes just the subtables that adjust the first glyph's advance (4) and leave
            // the second glyph alone (0).
            if (valueFormat1 != 4 || valueFormat2 != 0) continue;
            if (format == 1) {
                const uint16_t pairSets = r.U16(gpos, table + 8, w);
                if (!spend(static_cast<uint64_t>(maxCoverage) + 1)) return;
                for (int64_t c = 0; c <= maxCoverage && r.Ok(); ++c) {
                    const uint64_t set = table + r.U16(gpos, table + 10 + 2 * static_cast<uint64_t>(c), w);
                    const uint64_t pairs = r.U16(gpos, set, w);
                    // The set's offset and pair count are read for each coverage index, but its
                    // pairs are needed only for an index below pairSets. A pair takes 4 bytes: the
                    // second glyph and the adjustment.
                    if (c < pairSets) r.In(gpos, set + 2, 4 * pairs, w);
                }
            } else if (format == 2) {
                CheckClassDefinition(r, gpos, table + r.U16(gpos, table + 8, w));
                CheckClassDefinition(r, gpos, table + r.U16(gpos, table + 10, w));
                const uint64_t classes1 = r.U16(gpos, table + 12, w), classes2 = r.U16(gpos, table + 14, w);
                // One 2-byte value for each pair of classes: 20 by 30 classes need 1200 bytes. The
                // counts are 64-bit, so the product cannot wrap.
                r.In(gpos, table + 16, 2 * classes1 * classes2, w);
            }
        }
    }
}

// Where the font's own header starts: 0, or the first font of a collection.
uint64_t ReadFontStart(Reader& r, const Span& file) {
    uint64_t fontStart = 0;
    if (r.U32(file, 0, "file header") == Tag("ttcf")) {
        const uint32_t version = r.U32(file, 4, "collection header");
        if (version != 0x10000 && version != 0x20000) r.Fail("unknown collection version");
        if (r.U32(file, 8, "collection header") == 0) r.Fail("the collection holds no font");
        // The list of font offsets starts at byte 12, so this is its first entry.
        fontStart = r.U32(file, 12, "collection header");
    }
    const uint32_t flavour = r.U32(file, fontStart, "font header");
    if (r.Ok() && flavour == Tag("OTTO")) r.Fail("CFF outlines are not supported");
    if (r.Ok() && flavour != 0x10000 && flavour != Tag("true")) r.Fail("not a TrueType font");
    return fontStart;
}

// The tables the check reads, as the table directory places them.
struct FontTables {
    struct Wanted {
        uint32_t tag;
        Span span;
        bool found = false;
    } wanted[10] = {{Tag("cmap"), {}}, {Tag("head"), {}}, {Tag("hhea"), {}}, {Tag("hmtx"), {}}, {Tag("maxp"), {}},
                    {Tag("loca"), {}}, {Tag("glyf"), {}}, {Tag("kern"), {}}, {Tag("GPOS"), {}}, {Tag("CFF "), {}}};

    // The tags asked for in this code are all in the list, so the final return is never the answer
    // to a real lookup.
    const Wanted& operator[](const char* tag) const {
        for (const Wanted& t : wanted)
            if (t.tag == Tag(tag)) return t;
        return wanted[0];
    }
};

FontTables ReadTableDirectory(Reader& r, const Span& file, uint64_t fontStart, size_t size) {
    FontTables found;
    const uint64_t tables = r.U16(file, fontStart + 4, "font header");
    r.In(file, fontStart + 12, 16 * tables, "table directory");
    for (uint64_t i = 0; i < tables && r.Ok(); ++i) {
        // Records are 16 bytes after a 12-byte header: with the font at 0, record 2 starts at 44.
        // The four bytes after the tag, a checksum, are not read.
        const uint64_t record = fontStart + 12 + 16 * i;
        const uint32_t tag = r.U32(file, record, "table directory");
        const uint32_t offset = r.U32(file, record + 8, "table directory");
        const uint32_t length = r.U32(file, record + 12, "table directory");
        const std::string name{static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                               static_cast<char>(tag)};
        // The rasteriser takes offset 0 for a missing table.
        if (offset == 0) r.Fail("table " + name + " at offset 0");
        // Added in 64 bits, so two large 32-bit values cannot wrap to a small sum. This test keeps
        // each table span inside the file, which Reader::In relies on.
        if (static_cast<uint64_t>(offset) + length > size)
            r.Fail("table " + name + " runs past the end of the file (" + std::to_string(offset) + " + " +
                   std::to_string(length) + " > " + std::to_string(size) + " bytes)");
        // The first of two tables with one tag is the one the rasteriser reads.
        for (FontTables::Wanted& t : found.wanted)
            if (t.tag == tag && !t.found) {
                t.found = true;
                t.span = {offset, length};
            }
    }
    return found;
}

// Reads one offset more than there are glyphs, since a glyph ends where the next begins. Format 0
// stores half the offset in two bytes, so 50 means 100; format 1 stores it whole in four. Offsets
// that never fall and a last one inside glyf put each glyph's range inside the table, as
// GlyphWalker needs when it makes its spans.
void CheckGlyphLocations(Reader& r, const Span& loca, const Span& glyf, int16_t locaFormat, uint64_t glyphs) {
    std::vector<uint32_t> offsets(glyphs + 1);
    for (uint64_t g = 0; g <= glyphs && r.Ok(); ++g) {
        offsets[g] = locaFormat == 0 ? 2u * r.U16(loca, 2 * g, "loca") : r.U32(loca, 4 * g, "loca");
        if (r.Ok() && g > 0 && offsets[g] < offsets[g - 1]) r.Fail("glyph locations out of order");
    }
    if (r.Ok() && offsets[glyphs] > glyf.length) r.Fail("glyph locations run past the end of the glyf table");
    if (r.Ok()) GlyphWalker(r, glyf, std::move(offsets)).WalkAll();
}

void CheckUnicodeMap(Reader& r, const Span& cmap) {
    // The rasteriser takes the last Unicode map of the list.
    const uint64_t maps = r.U16(cmap, 2, "cmap");
    // Signed and 64-bit, so -1 cannot be confused with a 32-bit offset from the file.
    int64_t chosen = -1;
    for (uint64_t i = 0; i < maps && r.Ok(); ++i) {
        const uint16_t platformId = r.U16(cmap, 4 + 8 * i, "cmap");
        const uint16_t encoding = r.U16(cmap, 6 + 8 * i, "cmap");
        if (platformId == 0 || (platformId == 3 && (encoding == 1 || encoding == 10)))
            chosen = r.U32(cmap, 8 + 8 * i, "cmap");
    }
    if (r.Ok() && chosen < 0) r.Fail("no Unicode character map");
    if (r.Ok()) CheckCharacterMap(r, r.Sub(cmap, static_cast<uint64_t>(chosen), "cmap subtable"));
}

}  // namespace

FontCheckResult CheckTrueType(const uint8_t* data, size_t size) {
    FontCheckResult result;
    // The font offset is returned as an int, so a larger file is refused before anything is read.
    if (size > static_cast<size_t>(INT_MAX)) {
        result.problem = "the file is over 2 GB";
        return result;
    }
    Reader r(data, size);
    const Span file{0, size};
    const uint64_t fontStart = ReadFontStart(r, file);
    const FontTables table = ReadTableDirectory(r, file, fontStart, size);
    // Comes before the search for required tables, so that such a font gets this reason and not a
    // missing glyf table.
    if (r.Ok() && !table["glyf"].found && table["CFF "].found) r.Fail("CFF outlines are not supported");
    for (const char* required : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"}) {
        if (r.Ok() && !table[required].found) r.Fail(std::string("no ") + required + " table");
    }
    // The spans of missing tables are empty, so the steps below run only when the required ones
    // were found.
    if (!r.Ok()) {
        result.problem = r.problem;
        return result;
    }

    const Span head = table["head"].span, hhea = table["hhea"].span, hmtx = table["hmtx"].span;
    const uint16_t unitsPerEm = r.U16(head, 18, "head");
    // The pixel scale is a division by this number, so zero must not get through.
    if (r.Ok() && (unitsPerEm < 16 || unitsPerEm > 16384))
        r.Fail("units per em " + std::to_string(unitsPerEm) + " outside 16..16384");
    const int16_t locaFormat = r.S16(head, 50, "head");
    if (r.Ok() && locaFormat != 0 && locaFormat != 1) r.Fail("unknown glyph location format");
    const uint64_t glyphs = r.U16(table["maxp"].span, 4, "maxp");
    if (r.Ok() && glyphs == 0) r.Fail("no glyphs");
    r.In(hhea, 0, 36, "hhea");
    const uint64_t longMetrics = r.U16(hhea, 34, "hhea");
    // Glyphs past the long metrics take the advance of the last one, so there has to be at least
    // one.
    if (r.Ok() && longMetrics == 0) r.Fail("no horizontal metrics");
    r.In(hmtx, 0, 4 * longMetrics, "hmtx");
    // The remaining glyphs have only a 2-byte side bearing: 100 glyphs with 60 long metrics need
    // 240 + 80 = 320 bytes.
    if (glyphs > longMetrics) r.In(hmtx, 4 * longMetrics, 2 * (glyphs - longMetrics), "hmtx");

    CheckGlyphLocations(r, table["loca"].span, table["glyf"].span, locaFormat, glyphs);
    CheckUnicodeMap(r, table["cmap"].span);
    if (table["kern"].found) {
        const Span kern = table["kern"].span;
        // Only the first subtable is checked, and only when its coverage field is exactly 1, the
        // horizontal pair list. Pairs take 6 bytes each from byte 18, so 100 pairs need 618 bytes.
        if (r.U16(kern, 2, "kern") >= 1 && r.U16(kern, 8, "kern") == 1)
            r.In(kern, 0, 18 + 6 * static_cast<uint64_t>(r.U16(kern, 10, "kern")), "kern pairs");
    }
    if (table["GPOS"].found) CheckPairPositioning(r, table["GPOS"].span);

    // Copied last so that a failure in any step above is reported. The offset and glyph count mean
    // something only when it is empty.
    result.problem = r.problem;
    result.fontOffset = static_cast<int>(fontStart);
    result.numGlyphs = static_cast<int>(glyphs);
    return result;
}

}  // namespace platform
