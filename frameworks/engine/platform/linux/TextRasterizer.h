#pragma once

#include "platform/linux/RgbaBitmap.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace tesmo::platform
{

// Vertical measures of a font at its size, in pixels, all positive.
struct FontMetrics
{
    float ascent = 0.0f;     // baseline to the top of the tallest glyphs
    float descent = 0.0f;    // baseline to the bottom of the lowest glyphs
    float lineHeight = 0.0f; // baseline to baseline
};

struct LineLayout
{
    std::string text;
    float width = 0.0f;
};

// Text broken into lines with each line's width; lines stack lineHeight apart,
// the first baseline `ascent` below the top.
struct TextLayout
{
    std::vector<LineLayout> lines;
    float width = 0.0f;  // widest line
    float height = 0.0f; // lines x lineHeight
    float lineHeight = 0.0f;
    float ascent = 0.0f;
};

// Measures and draws UTF-8 text in one font at one pixel size with FreeType;
// characters the font lacks come from another installed font that has them.
// A line's width covers its glyphs' advances and their ink, so everything drawn
// for a line at `left` stays within [left, left + width] (a stroke adds its half
// width around that). Not shareable between threads; each thread makes its own.
class TextRasterizer
{
public:
    static constexpr float kMaxPixelSize = 1024.0f;
    static constexpr float kMaxStrokeSize = 256.0f;

    // The font in that file; null (logged) when it cannot be loaded or the size is
    // outside (0, kMaxPixelSize].
    static std::unique_ptr<TextRasterizer> create(const std::string& fontFile, float pixelSize);
    // The font a name stands for (FontLocator::findFontFile), else the default
    // family; null when neither can be had.
    static std::unique_ptr<TextRasterizer> createForName(const std::string& fontName, float pixelSize);

    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    float getPixelSize() const { return pixelSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    FontMetrics getFontMetrics() const { return metrics_; }

    // Width of one line (newlines count as nothing).
    float measureLineWidth(std::string_view line) const;
    // Lines as wrapText breaks them within maxWidth (<= 0: at newlines only).
    TextLayout layoutText(std::string_view text, float maxWidth) const;

    // Draws one line with its left edge at `left` and its baseline at `baseline`
    // (pixels from the top), painting over what is there.
    void fillLine(RgbaBitmap& target, std::string_view line, float left, float baseline,
                  RgbColor colour) const;
    // Draws the line's outline: a pen of width strokeSize (0..kMaxStrokeSize)
    // centred on the glyph edges.
    void strokeLine(RgbaBitmap& target, std::string_view line, float left, float baseline, RgbColor colour,
                    float strokeSize) const;

private:
    struct Glyph
    {
        std::size_t face = 0;
        unsigned index = 0;
        float advance = 0.0f;
        float inkLeft = 0.0f;  // from the pen position
        float inkRight = 0.0f; // from the pen position
        bool hasInk = false;
    };
    struct PlacedGlyph
    {
        const Glyph* glyph;
        float x; // pen position relative to the line's left edge
    };
    struct PlacedLine
    {
        std::vector<PlacedGlyph> glyphs;
        float width = 0.0f;
    };

    TextRasterizer(FT_Library library, FT_Face face, std::string fontFile, float pixelSize);

    const Glyph& glyphFor(char32_t character) const;
    Glyph loadGlyph(char32_t character) const;
    std::size_t faceFor(char32_t character) const;
    float kerning(const Glyph& left, const Glyph& right) const;
    PlacedLine placeLine(std::string_view line) const;
    void drawLine(RgbaBitmap& target, std::string_view line, float left, float baseline, RgbColor colour,
                  float strokeSize) const;
    bool loadFallbackFace(const std::string& file) const;

    FT_Library library_;
    std::string fontFile_;
    float pixelSize_;
    FontMetrics metrics_;
    // The font asked for first, then fonts loaded for characters it lacks.
    mutable std::vector<FT_Face> faces_;
    mutable std::vector<std::string> faceFiles_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

} // namespace tesmo::platform
