#pragma once
// A TrueType font asset ("Fonts/DejaVuSans" reads Resources/Fonts/DejaVuSans.ttf) and its
// glyph atlases, one per pixel size, filled on demand. Text components lay out with the
// metrics and draw from the atlas texture.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/io/Resource.h"

struct stbtt_fontinfo;

namespace platform {

class Font;
class Resources;
class Texture;

// Glyphs of one font at one pixel size, packed into one texture (white, coverage in alpha).
// Metrics are in pixels; the box is relative to the pen on the baseline, y downwards.
class FontAtlas {
public:
    struct Glyph {
        float advance = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bitmap box
        int atlasX = 0, atlasY = 0;          // top-left of the bitmap in the atlas
        bool rasterised = false;
    };

    FontAtlas(const Font& font, int pixelSize);

    int PixelSize() const { return pixelSize_; }
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }  // negative: below the baseline
    float LineHeight() const { return ascent_ - descent_ + lineGap_; }
    float Kerning(uint32_t left, uint32_t right) const;

    // Metrics only.
    const Glyph& Metrics(uint32_t codepoint);
    // Metrics plus a place in the atlas (rasterised on first use).
    const Glyph& Rasterised(uint32_t codepoint);
    // The atlas texture with every glyph rasterised so far.
    const std::shared_ptr<Texture>& GetTexture();
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    bool Place(int w, int h, int& x, int& y);
    void Grow();

    const Font& font_;
    int pixelSize_;
    float scale_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;  // RGBA
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool dirty_ = false;
    std::shared_ptr<Texture> texture_;
};

class Font : public Resource {
public:
    Font();
    ~Font() override;

    static std::shared_ptr<Font> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);
    // nullptr (logged) when the file is missing or not a font.
    static std::shared_ptr<Font> FromFile(const std::filesystem::path& file);
    static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> bytes, const std::string& where);
    static constexpr const char* DEFAULT_PATH = "Fonts/DejaVuSans";
    // The bundled DEFAULT_PATH of the current engine's resources or, when that is missing or
    // unusable, the first usable other font under "Fonts/" (logged); nullptr (logged) when none is.
    static std::shared_ptr<Font> Default();
    // The same choice over any resource set (the start of the game checks it before it runs).
    static std::shared_ptr<Font> LoadDefault(Resources& resources);

    // The bold face beside this font ("<path>-Bold"), or nullptr when there is none.
    std::shared_ptr<Font> Bold();

    // Pixel sizes are clamped to [1, 512].
    FontAtlas& Atlas(int pixelSize);
    const stbtt_fontinfo& Info() const { return *info_; }
    // The glyph the rasteriser draws for a code point; 0 (the missing glyph) for one the font
    // lacks or whose map names a glyph past the font's last.
    int GlyphIndex(uint32_t codepoint) const;

private:
    std::vector<uint8_t> bytes_;
    std::unique_ptr<stbtt_fontinfo> info_;
    int numGlyphs_ = 0;
    std::map<int, std::unique_ptr<FontAtlas>> atlases_;
    bool boldLooked_ = false;
    std::shared_ptr<Font> bold_;
};

}  // namespace platform
