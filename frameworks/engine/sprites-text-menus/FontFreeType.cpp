/*
 * Opens outline fonts with FreeType and renders their glyphs as coverage, coverage with an
 * outline, or distance fields. create runs the constructor, which makes the stroker, and then
 * createFontObject, which finds or reads the file's bytes, opens a face over them and sets its
 * size. getGlyphBitmap then gives a glyph's pixels, which renderCharAt writes into an atlas page
 * before the next glyph is asked for. The library, the byte cache and the count of live fonts are
 * shared by the fonts, so the destructor frees things in a fixed order.
 */
#include "sprites-text-menus/FontFreeType.h"

#include "core/Data.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/math/Rect.h"
#include "platform/FailedFiles.h"
#include "platform/FileStampedEntries.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "sprites-text-menus/DistanceMap.h"
#include "sprites-text-menus/FontAtlas.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace tesmo
{

namespace
{

const FileReader kFontFileReader("FontFreeType");

FT_Library s_library = nullptr;
bool s_initialized = false;
// Counts constructed objects, including those create discards after a failure.
int s_liveFonts = 0;
// Set when a shutdown is asked for while fonts live; the destructor of the last one carries it
// out.
bool s_shutdownPending = false;

// A character size FreeType takes (26.6 fixed point in a signed 32-bit field).
constexpr double kLargestCharSize26Dot6 = 2147483647.0;

// The bytes of each font file by resolved path; the fonts reading them share each copy.
std::unordered_map<std::string, std::shared_ptr<const Data>>& cachedFontData()
{
    static std::unordered_map<std::string, std::shared_ptr<const Data>> cache;
    return cache;
}

// Stamps for the files in the map above; an entry dropped there by the last font is forgotten here
// too.
FileStampedEntries& cachedFontDataStamps()
{
    static FileStampedEntries stamps;
    return stamps;
}

// Files FreeType could not open as Unicode fonts: each is named once, not on every label asking.
FailedFiles& undecodableFonts()
{
    static FailedFiles files;
    return files;
}

// Callers make sure first that no font lives, since faces and strokers end with the library. The
// cleared flags let initFreeType start a new one.
void endLibrary()
{
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    s_initialized = false;
    s_shutdownPending = false;
}

float contentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

// Copies width x height pixels of bytesPerPixel bytes into a page at (posX, posY), leaving out
// what falls outside the page.
void copyIntoPage(unsigned char* page, int bytesPerPixel, int posX, int posY, const unsigned char* pixels, long width,
                  long height)
{
    constexpr long kPageWidth = FontAtlas::CacheTextureWidth;
    constexpr long kPageHeight = FontAtlas::CacheTextureHeight;
    // Columns left of the page are skipped: a glyph 10 wide at posX -3 has its columns 3 to 9
    // copied to page columns 0 to 6.
    const long firstColumn = std::max(0L, -static_cast<long>(posX));
    const long lastColumn = std::min(width, kPageWidth - posX);
    // Leaves when the glyph lies wholly beside the page; the subtraction below would otherwise
    // turn negative and wrap to a huge size.
    if (firstColumn >= lastColumn)
        return;
    const size_t rowBytes = static_cast<size_t>(lastColumn - firstColumn) * static_cast<size_t>(bytesPerPixel);
    for (long row = 0; row < height; ++row)
    {
        const long pageRow = posY + row;
        if (pageRow < 0 || pageRow >= kPageHeight)
            continue;
        // Source rows are taken as packed without padding, which is why getGlyphBitmap makes
        // padded rows contiguous.
        const size_t source = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(firstColumn)) *
                              static_cast<size_t>(bytesPerPixel);
        const size_t target =
            (static_cast<size_t>(pageRow) * kPageWidth + static_cast<size_t>(posX + firstColumn)) *
            static_cast<size_t>(bytesPerPixel);
        std::memcpy(page + target, pixels + source, rowBytes);
    }
}

} // namespace

bool FontFreeType::initFreeType()
{
    // While a shutdown is pending the library still runs, so a new font joins it and puts off its
    // end.
    if (s_initialized)
        return true;
    if (FT_Init_FreeType(&s_library) != 0)
    {
        log("FontFreeType: the FreeType library cannot be started");
        s_library = nullptr;
        return false;
    }
    s_initialized = true;
    return true;
}

void FontFreeType::shutdownFreeType()
{
    if (!s_initialized)
        return;
    // Faces and strokers of live fonts belong to the library: it ends with the last of them.
    if (s_liveFonts == 0)
        endLibrary();
    else
        s_shutdownPending = true;
}

bool FontFreeType::isFreeTypeInitialized()
{
    return s_initialized;
}

int FontFreeType::getCachedFontDataUsers(const std::string& fontName)
{
    // The cache's own hold is not a user.
    const auto found = cachedFontData().find(resolvedFile(fontName));
    // Two fonts on the cached bytes give a use count of 3 and a result of 2. Fonts still reading
    // the bytes of a replaced file are not counted, as the cache no longer holds those.
    return found != cachedFontData().end() ? static_cast<int>(found->second.use_count()) - 1 : 0;
}

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->setCurrentGlyphCollection(glyphs, customGlyphs);
    if (!font->createFontObject(fontName, fontSize))
    {
        // Destroys the half-built font; the destructor copes with a missing stroker, face or
        // bytes.
        font->release();
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline) : _distanceFieldEnabled(distanceFieldEnabled)
{
    // Counted before the early returns, because the destructor takes one off in each case.
    ++s_liveFonts;
    if (outline <= 0)
        return;
    // Points become pixels: an outline of 2 at a content scale of 2 is 4 pixels.
    _outlineSize = static_cast<float>(outline) * contentScale();
    // A constructor cannot report failure, so the null stroker is left for createFontObject to
    // refuse.
    if (!initFreeType() || FT_Stroker_New(s_library, &_stroker) != 0)
    {
        _stroker = nullptr;
        return;
    }
    // Radii beyond a page are refused by createFontObject; clamping keeps the 26.6 value in range.
    const double radius = std::min(static_cast<double>(_outlineSize) * 64.0, kLargestCharSize26Dot6);
    // The radius is in 1/64 pixel, so 4 pixels are 256. It reaches out on each side of the glyph,
    // hence the 2 * _outlineSize in heights and advances.
    FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(radius), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
}

FontFreeType::~FontFreeType()
{
    // Stroker and face go first: the face reads the bytes released below, and both belong to the
    // library that may end at the bottom.
    if (_stroker != nullptr)
        FT_Stroker_Done(_stroker);
    if (_fontRef != nullptr)
        FT_Done_Face(_fontRef);
    if (_fontData != nullptr)
    {
        auto& cache = cachedFontData();
        const auto found = cache.find(_fontFile);
        // A count of 2 means the cache and this font. The pointers are compared because an updated
        // file may have put other bytes under the same path, and those are not this font's to
        // drop.
        const bool lastUser = found != cache.end() && found->second == _fontData && _fontData.use_count() == 2;
        _fontData.reset();
        if (lastUser)
        {
            cache.erase(found);
            cachedFontDataStamps().forget(_fontFile);
        }
    }
    // Lowered after the face and stroker are freed, so that endLibrary finds nothing left open.
    --s_liveFonts;
    if (s_liveFonts == 0 && s_shutdownPending && s_initialized)
        endLibrary();
}

bool FontFreeType::createFontObject(const std::string& fontName, float fontSize)
{
    _fontName = FileUtils::normalPath(fontName);
    // One file's spellings share its bytes; an updated file of the name is read anew.
    _fontFile = resolvedFile(fontName);
    auto& cache = cachedFontData();
    // This drops the cache's hold alone; open fonts keep the old bytes through _fontData.
    for (const std::string& changed : cachedFontDataStamps().takeChanged())
        cache.erase(changed);
    if (undecodableFonts().failedAsItIs(_fontFile))
        return false;
    auto found = cache.find(_fontFile);
    if (found == cache.end())
    {
        FileUtils* files = FileUtils::getInstance();
        // Without a FileUtils the empty Data takes the same failure path as an unreadable file.
        Data bytes = files != nullptr ? files->getDataFromFile(_fontFile) : Data();
        if (bytes.isNull())
        {
            if (!undecodableFonts().name(_fontFile, kFontFileReader, "is empty or cannot be read"))
                MissingFileLog::reportIfMissing(fontName, kFontFileReader.name());
            return false;
        }
        found = cache.emplace(_fontFile, std::make_shared<const Data>(std::move(bytes))).first;
        cachedFontDataStamps().stamp(_fontFile, {_fontFile});
    }
    // Held before the face is opened, because FreeType reads from this buffer without copying it.
    // If a later step fails, the destructor releases it and, for the last user, the cache entry.
    _fontData = found->second;

    if (!initFreeType())
        return false;
    const Data& bytes = *_fontData;
    FT_Face face = nullptr;
    if (const FT_Error error = FT_New_Memory_Face(s_library, bytes.getBytes(), bytes.getSize(), 0, &face); error != 0)
    {
        // Memory is a bound of the moment: the file is tried again by the next label.
        if (error == FT_Err_Out_Of_Memory)
            log("FontFreeType: there is no memory to open '%s'", fontName.c_str());
        else
            undecodableFonts().name(_fontFile, kFontFileReader, "is not a font FreeType can open");
        return false;
    }
    // Stored at once so that the destructor closes the face on the failing returns below.
    _fontRef = face;
    // Glyphs are looked up by Unicode code point, so a face without such a map is of no use here.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
    {
        undecodableFonts().name(_fontFile, kFontFileReader, "has no Unicode character map");
        return false;
    }
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 12 points at a content scale of 2
    // give 12 * 64 * 2 = 1536, or 24 pixels. The range is tested on the double, since converting a
    // value out of range to an integer is undefined.
    const double charSize = static_cast<double>(fontSize) * 64.0 * static_cast<double>(contentScale());
    if (!std::isfinite(charSize) || charSize < 1.0 || charSize > kLargestCharSize26Dot6 ||
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(charSize), static_cast<FT_F26Dot6>(charSize), 72, 72) != 0)
    {
        log("FontFreeType: '%s' cannot be sized to %g points", fontName.c_str(), static_cast<double>(fontSize));
        return false;
    }
    // An outlined font without a stroker is refused rather than drawn without its outline.
    if (_outlineSize > 0 && _stroker == nullptr)
        return false;
    // A row of glyphs has to fit one atlas page.
    const double padding = _distanceFieldEnabled ? 2.0 * DistanceMapSpread : 0.0;
    // Outline and distance-field padding count above and below the line: a height of 40 with an
    // outline of 4 and a spread of 3 needs 40 + 8 + 6 = 54 pixels.
    const double rowHeight = getFontMaxHeight() + 2.0 * static_cast<double>(_outlineSize) + padding;
    if (rowHeight > FontAtlas::CacheTextureHeight)
    {
        log("FontFreeType: '%s' at %g points with outline %g needs rows of %g pixels; a page has %d",
            fontName.c_str(), static_cast<double>(fontSize), static_cast<double>(_outlineSize), rowHeight,
            FontAtlas::CacheTextureHeight);
        return false;
    }
    return true;
}

int FontFreeType::getFontMaxHeight() const
{
    // Metrics are in 1/64 pixel and the shift drops the fraction: 2600 gives 40. They mean
    // something once createFontObject has set the size.
    return _fontRef != nullptr ? static_cast<int>(_fontRef->size->metrics.height >> 6) : 0;
}

int FontFreeType::getFontAscender() const
{
    return _fontRef != nullptr ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

FontAtlas* FontFreeType::createFontAtlas()
{
    auto* atlas = new FontAtlas(*this);
    // A dynamic collection has no letters to prepare in advance. Glyphs that are not valid UTF-8
    // leave the atlas without prepared letters.
    if (getUsedGlyphCollection() != GlyphCollection::DYNAMIC)
    {
        const char* glyphs = getCurrentGlyphCollection();
        std::u16string utf16;
        if (glyphs != nullptr && StringUtils::UTF8ToUTF16(glyphs, utf16))
            atlas->prepareLetterDefinitions(utf16);
    }
    // Gives up the reference that create returned, which passes to the atlas. Call this once per
    // font, and do not release the font afterwards.
    release();
    return atlas;
}

const unsigned char* FontFreeType::getGlyphBitmap(char32_t theChar, long& outWidth, long& outHeight,
                                                  Rect& outRect, int& xAdvance)
{
    // Cleared first, so that the early returns leave defined values.
    outWidth = 0;
    outHeight = 0;
    outRect = Rect();
    xAdvance = 0;
    if (_fontRef == nullptr)
        return nullptr;
    // Index 0 is FreeType's missing glyph; it is reported as no glyph, with an advance of 0.
    const FT_UInt glyphIndex = FT_Get_Char_Index(_fontRef, theChar);
    if (glyphIndex == 0)
        return nullptr;
    // Hinting bends shapes to the pixel grid of this one size, so distance fields are made from
    // the unhinted shape.
    const FT_Int32 flags = _distanceFieldEnabled ? (FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT)
                                                 : FT_LOAD_RENDER;
    if (FT_Load_Glyph(_fontRef, glyphIndex, flags) != 0)
        return nullptr;

    const FT_GlyphSlot slot = _fontRef->glyph;
    const FT_Glyph_Metrics& metrics = slot->metrics;
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    // FreeType measures upwards from the baseline while the rectangle counts downwards: a bearing
    // of 1280, 20 pixels up, gives -20.
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);

    const FT_Bitmap& bitmap = slot->bitmap;
    outWidth = static_cast<long>(bitmap.width);
    outHeight = static_cast<long>(bitmap.rows);
    const unsigned char* pixels = bitmap.buffer;
    if (pixels != nullptr && outWidth > 0 && bitmap.pitch != static_cast<int>(bitmap.width))
    {
        // Rows padded (or stored bottom up) by FreeType are made contiguous.
        _blendedBitmap.resize(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight));
        // A negative pitch means that the top row is last in memory: with 3 rows and a pitch of
        // -8, row 0 is read at offset 16 and row 2 at offset 0.
        for (long row = 0; row < outHeight; ++row)
            std::memcpy(_blendedBitmap.data() + static_cast<size_t>(row * outWidth),
                        bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch -
                            (bitmap.pitch < 0 ? static_cast<ptrdiff_t>(outHeight - 1) * bitmap.pitch : 0),
                        static_cast<size_t>(outWidth));
        pixels = _blendedBitmap.data();
    }
    if (pixels == nullptr || outWidth <= 0 || outHeight <= 0)
    {
        // Nothing to draw (a space): only its advance, widened by the outline on both sides.
        outWidth = 0;
        outHeight = 0;
        if (_outlineSize > 0)
            xAdvance += static_cast<int>(2 * _outlineSize);
        return nullptr;
    }
    if (_outlineSize > 0)
        return blendWithOutline(theChar, pixels, outWidth, outHeight, outRect, xAdvance);
    return pixels;
}

const unsigned char* FontFreeType::blendWithOutline(char32_t theChar, const unsigned char* glyph, long& width,
                                                    long& height, Rect& outRect, int& xAdvance)
{
    // Copied first, because renderOutline loads the glyph into the same slot again and the pixels
    // may also lie in _blendedBitmap, which is refilled below.
    const std::vector<unsigned char> glyphCopy(glyph, glyph + static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<unsigned char> outline;
    FT_BBox box{};
    if (!renderOutline(theChar, outline, box))
    {
        // Without an outline the letter is given up altogether, its advance included.
        outRect.size = Size::ZERO;
        xAdvance = 0;
        width = 0;
        height = 0;
        return nullptr;
    }
    const long outlineWidth = (box.xMax - box.xMin) >> 6;
    const long outlineHeight = (box.yMax - box.yMin) >> 6;
    // The canvas takes the larger of both sizes, so neither picture is cut and the margins in
    // place cannot be negative.
    const long blendedWidth = std::max(outlineWidth, width);
    const long blendedHeight = std::max(outlineHeight, height);
    _blendedBitmap.assign(static_cast<size_t>(blendedWidth) * static_cast<size_t>(blendedHeight) * 2, 0);

    // Centres a picture on the canvas and writes one of the two bytes of each pixel: a glyph 12
    // wide on a canvas of 20 starts at column (20 - 12) / 2 = 4.
    const auto place = [&](const unsigned char* pixels, long w, long h, size_t channel)
    {
        const long left = (blendedWidth - w) / 2;
        const long top = (blendedHeight - h) / 2;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
                _blendedBitmap[(static_cast<size_t>((y + top) * blendedWidth + x + left)) * 2 + channel] =
                    pixels[static_cast<size_t>(y * w + x)];
    };
    place(outline.data(), outlineWidth, outlineHeight, 0);
    place(glyphCopy.data(), width, height, 1);

    // The origin comes from the outline's box, replacing the glyph's own bearing, because the
    // picture now starts at the outline's edge.
    outRect.origin.x = static_cast<float>(box.xMin >> 6);
    outRect.origin.y = static_cast<float>(-(box.yMax >> 6));
    outRect.size.width = static_cast<float>(blendedWidth);
    outRect.size.height = static_cast<float>(blendedHeight);
    // Widened as for a glyph without pixels, so spaces and letters keep step.
    xAdvance += static_cast<int>(2 * _outlineSize);
    width = blendedWidth;
    height = blendedHeight;
    return _blendedBitmap.data();
}

bool FontFreeType::renderOutline(char32_t theChar, std::vector<unsigned char>& outPixels, FT_BBox& outBox)
{
    // Loaded without rendering, so the slot keeps its vector outline; embedded bitmaps are turned
    // down because the stroker needs a contour.
    if (_stroker == nullptr ||
        FT_Load_Glyph(_fontRef, FT_Get_Char_Index(_fontRef, theChar), FT_LOAD_NO_BITMAP) != 0 ||
        _fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    {
        return false;
    }
    FT_Glyph glyph = nullptr;
    // This is a copy owned here, and each return below has to free it.
    if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0)
        return false;
    // Keeps the outer border and, on success, replaces the glyph and destroys the old one. The
    // outline pointer is therefore taken after this call.
    FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    {
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // The box is widened to whole pixels but stays in 1/64 units: x from -70 to 700 becomes -128
    // to 704, which is 832 >> 6 = 13 pixels.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &outBox);
    const long width = (outBox.xMax - outBox.xMin) >> 6;
    const long rows = (outBox.yMax - outBox.yMin) >> 6;
    if (width <= 0 || rows <= 0)
    {
        FT_Done_Glyph(glyph);
        return false;
    }
    outPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);

    FT_Bitmap target{};
    target.buffer = outPixels.data();
    target.width = static_cast<unsigned int>(width);
    target.rows = static_cast<unsigned int>(rows);
    target.pitch = static_cast<int>(width);
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    target.num_grays = 256;
    // Moves the box's lower left corner to 0, 0, as the target bitmap covers just the box.
    FT_Outline_Translate(outline, -outBox.xMin, -outBox.yMin);

    FT_Raster_Params params{};
    params.source = outline;
    params.target = &target;
    params.flags = FT_RASTER_FLAG_AA;
    FT_Outline_Render(s_library, outline, &params);
    FT_Done_Glyph(glyph);
    return true;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight) const
{
    // Spaces arrive here as a null bitmap and leave the page as it is.
    if (bitmap == nullptr || bitmapWidth <= 0 || bitmapHeight <= 0)
        return;
    if (_distanceFieldEnabled)
        renderDistanceField(dest, posX, posY, bitmap, bitmapWidth, bitmapHeight);
    else
        copyIntoPage(dest, _outlineSize > 0 ? 2 : 1, posX, posY, bitmap, bitmapWidth, bitmapHeight);
}

void FontFreeType::renderDistanceField(unsigned char* dest, int posX, int posY, const unsigned char* bitmap,
                                       long width, long height) const
{
    unsigned char* map = makeDistanceMap(bitmap, width, height);
    if (map == nullptr)
        return;
    // The map is larger than the glyph by the spread on each side: a 10 x 12 glyph fills 16 x 18
    // pixels of the page.
    copyIntoPage(dest, 1, posX, posY, map, width + 2 * DistanceMapSpread, height + 2 * DistanceMapSpread);
    // The map is this method's to release, with free rather than delete.
    std::free(map);
}

std::unique_ptr<int[]> FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                      int& outNumLetters) const
{
    if (_fontRef == nullptr || text.empty())
        return nullptr;
    outNumLetters = static_cast<int>(text.size());
    auto kerning = std::make_unique<int[]>(text.size());
    // The zeroed array is returned, with the letter count already set.
    if (!FT_HAS_KERNING(_fontRef))
        return kerning;
    char32_t previous = StringUtils::codePointAt(text, 0);
    // Steps by letters, not units: for A, a surrogate pair and B, entries 1 and 3 are written and
    // entry 2 stays 0.
    for (size_t i = StringUtils::unitsOfLetterAt(text, 0); i < text.size();
         i += StringUtils::unitsOfLetterAt(text, i))
    {
        const char32_t letter = StringUtils::codePointAt(text, i);
        kerning[i] = getHorizontalKerningForChars(previous, letter);
        previous = letter;
    }
    return kerning;
}

int FontFreeType::getHorizontalKerningForChars(char32_t firstChar, char32_t secondChar) const
{
    if (_fontRef == nullptr)
        return 0;
    const FT_UInt first = FT_Get_Char_Index(_fontRef, firstChar);
    const FT_UInt second = FT_Get_Char_Index(_fontRef, secondChar);
    // A character without a glyph kerns by 0 with its neighbours.
    if (first == 0 || second == 0)
        return 0;
    FT_Vector kerning{};
    if (FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0;
    // The distance is in 1/64 pixel: -128 moves the second letter 2 pixels closer.
    return static_cast<int>(kerning.x >> 6);
}

} // namespace tesmo
