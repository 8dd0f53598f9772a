/*
 * Opens a font with FreeType, measures lines of UTF-8 text and paints them into a bitmap.
 * Measuring and drawing both go through placeLine, so a line is painted at the positions it was
 * measured with. placeLine takes glyph measures from glyphFor, which caches them and, through
 * faceFor, may load further fonts for characters the first one lacks. These caches are mutable, so
 * const calls change them too. drawLine then loads each glyph that has ink again to render it,
 * filled or stroked.
 */
#include "platform/linux/TextRasterizer.h"

#include "core/Log.h"
#include "core/Utf8Decoding.h"
#include "platform/linux/FontLocator.h"
#include "platform/linux/TextWrapping.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

namespace tesmo::platform
{

namespace
{

// Light hinting only fits glyphs vertically, so they can sit at fractional x.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
constexpr int kSpacesPerTab = 4;
constexpr float kMaxPosition = 1 << 20;

// FreeType's 26.6 numbers count 64ths of a pixel, so 96 becomes 1.5.
float fromFixed(FT_Pos value)
{
    return static_cast<float>(value) / 64.0f;
}

FT_F26Dot6 toFixed(float value)
{
    return static_cast<FT_F26Dot6>(std::lround(value * 64.0f));
}

bool isControl(char32_t character)
{
    return character < 0x20 || character == 0x7F;
}

bool openFace(FT_Library library, const std::string& file, float pixelSize, FT_Face& face)
{
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
        return false;
    // At 72 dpi one point is one pixel, so pixelSize can be passed as the point size; the zero
    // width means the same as the height. The face is open by now and must be closed on failure.
    if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, toFixed(pixelSize), 72, 72) != 0)
    {
        FT_Done_Face(face);
        return false;
    }
    return true;
}

class Stroker
{
public:
    Stroker(FT_Library library, float strokeSize)
    {
        if (strokeSize <= 0.0f || FT_Stroker_New(library, &stroker_) != 0)
            return;
        // FreeType takes a radius, hence half the pen width: a stroke of 6 reaches 3 pixels to
        // each side of the edge.
        FT_Stroker_Set(stroker_, toFixed(strokeSize / 2.0f), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    ~Stroker()
    {
        if (stroker_ != nullptr)
            FT_Stroker_Done(stroker_);
    }
    Stroker(const Stroker&) = delete;
    Stroker& operator=(const Stroker&) = delete;

    FT_Stroker get() const { return stroker_; }

private:
    FT_Stroker stroker_ = nullptr;
};

void blitCoverage(const FT_Bitmap& bitmap, int left, int top, RgbColor colour, RgbaBitmap& target)
{
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr)
        return;
    unsigned stride = static_cast<unsigned>(std::abs(bitmap.pitch));
    for (unsigned row = 0; row < bitmap.rows; ++row)
    {
        // A negative pitch stores the rows bottom up.
        unsigned memoryRow = bitmap.pitch >= 0 ? row : bitmap.rows - 1 - row;
        const unsigned char* coverage = bitmap.buffer + static_cast<std::size_t>(memoryRow) * stride;
        for (unsigned column = 0; column < bitmap.width; ++column)
            target.blend(left + static_cast<int>(column), top + static_cast<int>(row), colour,
                         coverage[column]);
    }
}

void renderGlyph(FT_Face face, unsigned index, FT_Stroker stroker, float penX, int baselineRow,
                 RgbColor colour, RgbaBitmap& target)
{
    if (FT_Load_Glyph(face, index, kLoadFlags) != 0)
        return;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return;
    // Success swaps the glyph for its stroked form and frees the old one; failure leaves the old
    // one in place, so it still has to be freed here.
    if (stroker != nullptr && FT_Glyph_Stroke(&glyph, stroker, 1) != 0)
    {
        FT_Done_Glyph(glyph);
        return;
    }
    // Only the fraction goes to FreeType; the whole pixels are added when blitting. floor keeps
    // the fraction from going negative: 12.75 gives 12 and 48/64, -0.25 gives -1 and 48/64.
    float wholeX = std::floor(penX);
    FT_Vector origin{toFixed(penX - wholeX), 0};
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) == 0)
    {
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        // The glyph's top counts upwards from the baseline while bitmap rows count downwards, so
        // it is subtracted.
        blitCoverage(bitmapGlyph->bitmap, static_cast<int>(wholeX) + bitmapGlyph->left,
                     baselineRow - bitmapGlyph->top, colour, target);
    }
    FT_Done_Glyph(glyph);
}

} // namespace

std::unique_ptr<TextRasterizer> TextRasterizer::create(const std::string& fontFile, float pixelSize)
{
    // Written as a negated range test so that NaN is refused as well.
    if (!(pixelSize > 0.0f && pixelSize <= kMaxPixelSize))
    {
        log("Font size %g is outside (0, %g]", static_cast<double>(pixelSize),
            static_cast<double>(kMaxPixelSize));
        return nullptr;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        log("Cannot start FreeType");
        return nullptr;
    }
    FT_Face face = nullptr;
    if (!openFace(library, fontFile, pixelSize, face))
    {
        log("Cannot load the font %s", fontFile.c_str());
        FT_Done_FreeType(library);
        return nullptr;
    }
    return std::unique_ptr<TextRasterizer>(new TextRasterizer(library, face, fontFile, pixelSize));
}

std::unique_ptr<TextRasterizer> TextRasterizer::createForName(const std::string& fontName, float pixelSize)
{
    std::string file = FontLocator::findFontFile(fontName);
    if (!file.empty())
    {
        if (std::unique_ptr<TextRasterizer> rasterizer = create(file, pixelSize))
            return rasterizer;
    }
    std::string fallback = FontLocator::findDefaultFontFile();
    if (fallback.empty())
    {
        log("No font for \"%s\" and no default font is installed", fontName.c_str());
        return nullptr;
    }
    return create(fallback, pixelSize);
}

// fontFile_ is declared before faceFiles_, so it is already filled when faceFiles_ copies it;
// swapping the declarations would break that.
TextRasterizer::TextRasterizer(FT_Library library, FT_Face face, std::string fontFile, float pixelSize)
    : library_(library), fontFile_(std::move(fontFile)),
      pixelSize_(pixelSize), faces_{face}, faceFiles_{fontFile_}
{
    const FT_Size_Metrics& size = face->size->metrics;
    metrics_.ascent = fromFixed(size.ascender);
    metrics_.descent = -fromFixed(size.descender);
    // A font's own line height may be less than ascent plus descent; the larger is taken so that
    // stacked lines do not overlap.
    metrics_.lineHeight = std::max(fromFixed(size.height), metrics_.ascent + metrics_.descent);
}

TextRasterizer::~TextRasterizer()
{
    // Faces go first, since closing the library frees those still open and FT_Done_Face would then
    // touch freed memory.
    for (FT_Face face : faces_)
        FT_Done_Face(face);
    FT_Done_FreeType(library_);
}

// Returns true only when a new face was appended, so the caller can rely on faces_.back(). A known
// file gives false even if it is loaded, as faceFor has already searched its face. Failed files
// enter faceFiles_ only, so its indexes need not match those of faces_.
bool TextRasterizer::loadFallbackFace(const std::string& file) const
{
    if (std::find(faceFiles_.begin(), faceFiles_.end(), file) != faceFiles_.end())
        return false;
    FT_Face face = nullptr;
    // Remembered even when it fails, so a broken file is tried once.
    faceFiles_.push_back(file);
    if (!openFace(library_, file, pixelSize_, face))
        return false;
    faces_.push_back(face);
    return true;
}

std::size_t TextRasterizer::faceFor(char32_t character) const
{
    for (std::size_t index = 0; index < faces_.size(); ++index)
    {
        if (FT_Get_Char_Index(faces_[index], character) != 0)
            return index;
    }
    std::string file = FontLocator::findFontFileForCharacter(character);
    if (!file.empty() && loadFallbackFace(file) && FT_Get_Char_Index(faces_.back(), character) != 0)
        return faces_.size() - 1;
    // The first font's "missing glyph" box.
    return 0;
}

TextRasterizer::Glyph TextRasterizer::loadGlyph(char32_t character) const
{
    Glyph glyph;
    if (character == '\t')
    {
        // With a space 5 pixels wide a tab advances 20, wherever it stands in the line; there are
        // no tab stops.
        glyph.advance = glyphFor(' ').advance * kSpacesPerTab;
        return glyph;
    }
    if (isControl(character))
        return glyph;
    glyph.face = faceFor(character);
    FT_Face face = faces_[glyph.face];
    glyph.index = FT_Get_Char_Index(face, character);
    // If loading fails the glyph keeps a zero advance and no ink, so it takes no room and is not
    // drawn.
    if (FT_Load_Glyph(face, glyph.index, kLoadFlags) != 0)
        return glyph;
    const FT_GlyphSlot slot = face->glyph;
    // The linear advance is unhinted and in 16.16 pixels: 655360 is 10 pixels.
    glyph.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    glyph.inkLeft = fromFixed(slot->metrics.horiBearingX);
    glyph.inkRight = fromFixed(slot->metrics.horiBearingX + slot->metrics.width);
    glyph.hasInk = slot->outline.n_points > 0 && slot->metrics.width > 0;
    return glyph;
}

// References stay valid when the map grows, which placeLine needs because it keeps pointers to
// them. Characters that no font has are cached too, so the font search runs once for each.
const TextRasterizer::Glyph& TextRasterizer::glyphFor(char32_t character) const
{
    auto found = glyphs_.find(character);
    if (found != glyphs_.end())
        return found->second;
    Glyph glyph = loadGlyph(character);
    return glyphs_.emplace(character, glyph).first->second;
}

float TextRasterizer::kerning(const Glyph& left, const Glyph& right) const
{
    FT_Face face = faces_[left.face];
    // Glyph indexes mean something only within their own face, so a pair from two fonts gets no
    // kerning.
    if (left.face != right.face || !FT_HAS_KERNING(face))
        return 0.0f;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, left.index, right.index, FT_KERNING_UNFITTED, &delta) != 0)
        return 0.0f;
    return fromFixed(delta.x);
}

TextRasterizer::PlacedLine TextRasterizer::placeLine(std::string_view line) const
{
    PlacedLine placed;
    float pen = 0.0f;
    float inkLeft = 0.0f;
    float inkRight = 0.0f;
    const Glyph* previous = nullptr;
    for (std::size_t offset = 0; offset < line.size();)
    {
        const Glyph& glyph = glyphFor(decodeUtf8At(line, offset));
        if (previous != nullptr)
            pen += kerning(*previous, glyph);
        placed.glyphs.push_back({&glyph, pen});
        if (glyph.hasInk)
        {
            inkLeft = std::min(inkLeft, pen + glyph.inkLeft);
            inkRight = std::max(inkRight, pen + glyph.inkRight);
        }
        pen += glyph.advance;
        previous = &glyph;
    }
    // Ink left of the first pen position moves the whole line right.
    for (PlacedGlyph& glyph : placed.glyphs)
        glyph.x -= inkLeft;
    // inkLeft is zero or less here. With inkLeft -1.5, pen 40 and inkRight 38 the glyphs shift
    // right by 1.5 and the width is 41.5.
    placed.width = std::max(pen, inkRight) - inkLeft;
    return placed;
}

float TextRasterizer::measureLineWidth(std::string_view line) const
{
    return placeLine(line).width;
}

TextLayout TextRasterizer::layoutText(std::string_view text, float maxWidth) const
{
    TextLayout layout;
    layout.lineHeight = metrics_.lineHeight;
    layout.ascent = metrics_.ascent;
    for (std::string& line :
         wrapText(text, maxWidth, [this](std::string_view part) { return measureLineWidth(part); }))
    {
        float width = measureLineWidth(line);
        layout.width = std::max(layout.width, width);
        layout.lines.push_back({std::move(line), width});
    }
    layout.height = static_cast<float>(layout.lines.size()) * layout.lineHeight;
    return layout;
}

void TextRasterizer::fillLine(RgbaBitmap& target, std::string_view line, float left, float baseline,
                              RgbColor colour) const
{
    drawLine(target, line, left, baseline, colour, 0.0f);
}

void TextRasterizer::strokeLine(RgbaBitmap& target, std::string_view line, float left, float baseline,
                                RgbColor colour, float strokeSize) const
{
    // Zero, negative and NaN sizes draw nothing; a zero passed on would make drawLine fill the
    // line.
    if (!(strokeSize > 0.0f))
        return;
    drawLine(target, line, left, baseline, colour, std::min(strokeSize, kMaxStrokeSize));
}

void TextRasterizer::drawLine(RgbaBitmap& target, std::string_view line, float left, float baseline,
                              RgbColor colour, float strokeSize) const
{
    // Far outside any bitmap nothing shows, and pixel positions must fit an int.
    if (!(std::fabs(left) < kMaxPosition) || !(std::fabs(baseline) < kMaxPosition))
        return;
    Stroker stroker(library_, strokeSize);
    // With a null stroker renderGlyph would fill the glyphs instead of outlining them.
    if (strokeSize > 0.0f && stroker.get() == nullptr)
        return;
    int baselineRow = static_cast<int>(std::lround(baseline));
    for (const PlacedGlyph& placed : placeLine(line).glyphs)
    {
        float penX = left + placed.x;
        if (penX > kMaxPosition)
            break;
        if (placed.glyph->hasInk)
            renderGlyph(faces_[placed.glyph->face], placed.glyph->index, stroker.get(), penX, baselineRow,
                        colour, target);
    }
}

} // namespace tesmo::platform
