/*
 * Loads TrueType bytes and turns code points into metrics and atlas texels with stb_truetype. Font
 * bytes pass CheckTrueType before the library parses them, and code points become glyph numbers
 * through Font::GlyphIndex. An atlas caches metrics first and paints a glyph into its own pixel
 * buffer only when asked; GetTexture then uploads the buffer if it changed. So rasterise the
 * glyphs of a text first, then fetch the texture and read Width and Height, because placing a
 * glyph can enlarge the atlas.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_truetype.h>

#include "platform/io/Resources.h"
#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/FontCheck.h"

namespace platform {

Resources* CurrentResources();

namespace {
constexpr int kPadding = 1;  // empty texels between glyphs so bilinear sampling does not bleed
constexpr int kMaxAtlasSide = 4096;
}  // namespace

// Font units become pixels by one factor: at 32 px, a font of 2048 units per em has scale 1/64, so
// an ascent of 1900 units is about 29.7 px. The atlas keeps a reference to the font and must not
// outlive it.
FontAtlas::FontAtlas(const Font& font, int pixelSize) : font_(font), pixelSize_(pixelSize) {
    scale_ = stbtt_ScaleForMappingEmToPixels(&font.Info(), static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font.Info(), &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale_;
    descent_ = static_cast<float>(descent) * scale_;
    lineGap_ = static_cast<float>(gap) * scale_;
}

float FontAtlas::Kerning(uint32_t left, uint32_t right) const {
    return static_cast<float>(
               stbtt_GetGlyphKernAdvance(&font_.Info(), font_.GlyphIndex(left), font_.GlyphIndex(right))) *
           scale_;
}

const FontAtlas::Glyph& FontAtlas::Metrics(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    int advance = 0, lsb = 0;
    const int glyph = font_.GlyphIndex(cp);
    stbtt_GetGlyphHMetrics(&font_.Info(), glyph, &advance, &lsb);
    g.advance = static_cast<float>(advance) * scale_;
    stbtt_GetGlyphBitmapBox(&font_.Info(), glyph, scale_, scale_, &g.x0, &g.y0, &g.x1, &g.y1);
    // References to unordered_map elements survive rehashing, so a returned glyph stays valid
    // while others are added.
    return glyphs_.emplace(cp, g).first->second;
}

const FontAtlas::Glyph& FontAtlas::Rasterised(uint32_t cp) {
    Metrics(cp);
    Glyph& g = glyphs_[cp];
    if (g.rasterised) return g;
    // Set before the attempt, so a glyph that finds no room is neither retried nor logged again.
    g.rasterised = true;
    const int w = g.x1 - g.x0, h = g.y1 - g.y0;
    if (w <= 0 || h <= 0) return g;  // blank (space)
    int x = 0, y = 0;
    if (!Place(w, h, x, y)) {
        Log::Warning("Font " + font_.ResourcePath() + ": atlas full at " + std::to_string(pixelSize_) + " px");
        // Only the box collapses; the advance stays, so the text keeps its spacing.
        g.x1 = g.x0;  // drawn as nothing
        g.y1 = g.y0;
        return g;
    }
    g.atlasX = x;
    g.atlasY = y;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    stbtt_MakeGlyphBitmap(&font_.Info(), coverage.data(), w, h, w, scale_, scale_, font_.GlyphIndex(cp));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            uint8_t* px = &pixels_[(static_cast<size_t>(y + row) * width_ + (x + col)) * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = coverage[static_cast<size_t>(row) * w + col];
        }
    dirty_ = true;
    return g;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph. In a new atlas a 10 x 12
// glyph lands at (1, 1) and the next one at x = 12. At 20 px the first side doubles from 64 until
// it reaches 160 or more, giving 256.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
    if (width_ == 0) {
        // Start big enough for a few lines of this size.
        int side = 64;
        while (side < pixelSize_ * 8 && side < 1024) side *= 2;
        width_ = height_ = side;
        pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
        for (size_t i = 0; i < pixels_.size(); i += 4) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
    }
    for (;;) {
        if (shelfX_ + w + kPadding > width_) {
            shelfY_ += shelfHeight_ + kPadding;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        // The width test catches a glyph wider than the whole atlas, which a fresh shelf cannot
        // hold either.
        if (w + kPadding <= width_ && shelfY_ + h + kPadding <= height_) break;
        if (width_ >= kMaxAtlasSide && height_ >= kMaxAtlasSide) return false;
        Grow();
    }
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// Place calls this only while a side is below the maximum. From 256 x 256 the sizes go to 256 x
// 512, then 512 x 512.
void FontAtlas::Grow() {
    // Alternately taller and wider; placed glyphs keep their texel coordinates.
    const int newW = height_ > width_ ? std::min(width_ * 2, kMaxAtlasSide) : width_;
    const int newH = height_ > width_ ? height_ : std::min(height_ * 2, kMaxAtlasSide);
    std::vector<uint8_t> grown(static_cast<size_t>(newW) * newH * 4, 0);
    for (size_t i = 0; i < grown.size(); i += 4) grown[i] = grown[i + 1] = grown[i + 2] = 255;
    // Copied row by row because the row stride changes when the width does.
    for (int row = 0; row < height_; ++row)
        std::copy_n(&pixels_[static_cast<size_t>(row) * width_ * 4], static_cast<size_t>(width_) * 4,
                    &grown[static_cast<size_t>(row) * newW * 4]);
    pixels_ = std::move(grown);
    width_ = newW;
    height_ = newH;
    dirty_ = true;
}

// The Texture object stays the same across uploads, so holders of the pointer see later glyphs
// too. Each upload sends the whole buffer.
const std::shared_ptr<Texture>& FontAtlas::GetTexture() {
    if (!texture_) texture_ = std::make_shared<Texture>();
    if (dirty_) {
        texture_->SetPixels(width_, height_, pixels_);
        dirty_ = false;
    }
    return texture_;
}

Font::Font() : info_(std::make_unique<stbtt_fontinfo>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> bytes, const std::string& where) {
    // The rasteriser trusts every offset in the file; the check walks them all first.
    const FontCheckResult check = CheckTrueType(bytes.data(), bytes.size());
    if (!check.problem.empty()) {
        Log::Error("Font: " + where + " is not a usable TrueType font (" + check.problem + ")");
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    // stb_truetype keeps a pointer into these bytes instead of copying them, so they must be in
    // their final place before stbtt_InitFont and stay unchanged while the font lives.
    font->bytes_ = std::move(bytes);
    font->numGlyphs_ = check.numGlyphs;
    if (!stbtt_InitFont(font->info_.get(), font->bytes_.data(), check.fontOffset)) {
        Log::Error("Font: " + where + " is not a TrueType font");
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& file) {
    std::optional<std::string> text = ReadRegularFile(file, "Font");
    if (!text) {
        Log::Error("Font: cannot read " + file.string());
        return nullptr;
    }
    return FromMemory(std::vector<uint8_t>(text->begin(), text->end()), file.string());
}

std::shared_ptr<Font> Font::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::error_code ec;
    for (const char* ext : {".ttf", ".otf"}) {
        const std::filesystem::path file = resourcesDir / (path + ext);
        // The first file that exists decides: an unusable .ttf gives nullptr without trying the
        // .otf.
        if (std::filesystem::exists(file, ec)) return FromFile(file);
    }
    return nullptr;
}

int Font::GlyphIndex(uint32_t codepoint) const {
    // Past the end of Unicode; the test also keeps the cast to int below from changing the value.
    if (codepoint > 0x10FFFF) return 0;
    const int glyph = stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint));
    // A character map may name glyphs the font does not have; those draw as the missing glyph.
    return glyph > 0 && glyph < numGlyphs_ ? glyph : 0;
}

std::shared_ptr<Font> Font::LoadDefault(Resources& res) {
    if (auto font = res.Load<Font>(DEFAULT_PATH)) return font;
    for (const std::string& path : res.ListUnder("Fonts")) {
        if (path == DEFAULT_PATH) continue;
        if (auto font = res.Load<Font>(path)) {
            Log::Error(std::string("Font: the default font ") + DEFAULT_PATH + " is missing or unusable; using " +
                       path);
            return font;
        }
    }
    Log::Error(std::string("Font: no usable font: ") + DEFAULT_PATH +
               " and every other font under Fonts/ are missing or unusable");
    return nullptr;
}

std::shared_ptr<Font> Font::Default() {
    Resources* res = CurrentResources();
    if (!res) return nullptr;
    // The choice is made once per asset root: a broken file is not read again for every text.
    static std::filesystem::path chosenFor;
    static bool chosen = false;
    static std::string chosenPath;
    if (!chosen || chosenFor != res->AssetRoot()) {
        chosen = true;
        chosenFor = res->AssetRoot();
        auto font = LoadDefault(*res);
        chosenPath = font ? font->ResourcePath() : "";
        return font;
    }
    // Only the path is remembered, so these statics keep no font alive. An empty path records that
    // no font was usable, and the search is not repeated until the asset root changes.
    return chosenPath.empty() ? nullptr : res->Load<Font>(chosenPath);
}

std::shared_ptr<Font> Font::Bold() {
    if (!boldLooked_) {
        // Set before the lookup, so a missing bold face is looked for only once per font.
        boldLooked_ = true;
        Resources* res = CurrentResources();
        if (res && !ResourcePath().empty()) bold_ = res->Load<Font>(ResourcePath() + "-Bold");
    }
    return bold_;
}

FontAtlas& Font::Atlas(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The map holds pointers, so a returned atlas stays where it is when other sizes are added.
    auto& slot = atlases_[pixelSize];
    if (!slot) slot = std::make_unique<FontAtlas>(*this, pixelSize);
    return *slot;
}

}  // namespace platform
