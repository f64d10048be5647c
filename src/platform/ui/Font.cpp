#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>

#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/render/Texture.h"

namespace platform {

Resources* CurrentResources();

namespace {
constexpr int kPadding = 1;  // empty texels between glyphs so bilinear sampling does not bleed
constexpr int kMaxAtlasSide = 4096;
}  // namespace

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
               stbtt_GetCodepointKernAdvance(&font_.Info(), static_cast<int>(left), static_cast<int>(right))) *
           scale_;
}

const FontAtlas::Glyph& FontAtlas::Metrics(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font_.Info(), static_cast<int>(cp), &advance, &lsb);
    g.advance = static_cast<float>(advance) * scale_;
    stbtt_GetCodepointBitmapBox(&font_.Info(), static_cast<int>(cp), scale_, scale_, &g.x0, &g.y0, &g.x1, &g.y1);
    return glyphs_.emplace(cp, g).first->second;
}

const FontAtlas::Glyph& FontAtlas::Rasterised(uint32_t cp) {
    Metrics(cp);
    Glyph& g = glyphs_[cp];
    if (g.rasterised) return g;
    g.rasterised = true;
    const int w = g.x1 - g.x0, h = g.y1 - g.y0;
    if (w <= 0 || h <= 0) return g;  // blank (space)
    int x = 0, y = 0;
    if (!Place(w, h, x, y)) {
        Log::Warning("Font " + font_.ResourcePath() + ": atlas full at " + std::to_string(pixelSize_) + " px");
        g.x1 = g.x0;  // drawn as nothing
        g.y1 = g.y0;
        return g;
    }
    g.atlasX = x;
    g.atlasY = y;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&font_.Info(), coverage.data(), w, h, w, scale_, scale_, static_cast<int>(cp));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            uint8_t* px = &pixels_[(static_cast<size_t>(y + row) * width_ + (x + col)) * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = coverage[static_cast<size_t>(row) * w + col];
        }
    dirty_ = true;
    return g;
}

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

void FontAtlas::Grow() {
    // Alternately taller and wider; placed glyphs keep their texel coordinates.
    const int newW = height_ > width_ ? std::min(width_ * 2, kMaxAtlasSide) : width_;
    const int newH = height_ > width_ ? height_ : std::min(height_ * 2, kMaxAtlasSide);
    std::vector<uint8_t> grown(static_cast<size_t>(newW) * newH * 4, 0);
    for (size_t i = 0; i < grown.size(); i += 4) grown[i] = grown[i + 1] = grown[i + 2] = 255;
    for (int row = 0; row < height_; ++row)
        std::copy_n(&pixels_[static_cast<size_t>(row) * width_ * 4], static_cast<size_t>(width_) * 4,
                    &grown[static_cast<size_t>(row) * newW * 4]);
    pixels_ = std::move(grown);
    width_ = newW;
    height_ = newH;
    dirty_ = true;
}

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
    auto font = std::make_shared<Font>();
    font->bytes_ = std::move(bytes);
    const int offset = font->bytes_.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->bytes_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(font->info_.get(), font->bytes_.data(), offset)) {
        Log::Error("Font: " + where + " is not a TrueType font");
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Font: cannot read " + file.string());
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromMemory(std::move(bytes), file.string());
}

std::shared_ptr<Font> Font::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::error_code ec;
    for (const char* ext : {".ttf", ".otf"}) {
        const std::filesystem::path file = resourcesDir / (path + ext);
        if (std::filesystem::exists(file, ec)) return FromFile(file);
    }
    return nullptr;
}

std::shared_ptr<Font> Font::Default() {
    Resources* res = CurrentResources();
    if (!res) return nullptr;
    auto font = res->Load<Font>("Fonts/DejaVuSans");
    static bool warned = false;
    if (!font && !warned) {
        warned = true;
        Log::Error("Font: the default font Fonts/DejaVuSans is missing");
    }
    return font;
}

std::shared_ptr<Font> Font::Bold() {
    if (!boldLooked_) {
        boldLooked_ = true;
        Resources* res = CurrentResources();
        if (res && !ResourcePath().empty()) bold_ = res->Load<Font>(ResourcePath() + "-Bold");
    }
    return bold_;
}

FontAtlas& Font::Atlas(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto& slot = atlases_[pixelSize];
    if (!slot) slot = std::make_unique<FontAtlas>(*this, pixelSize);
    return *slot;
}

}  // namespace platform
