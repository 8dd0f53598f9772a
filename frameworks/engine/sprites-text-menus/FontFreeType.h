#pragma once

#include "sprites-text-menus/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <memory>
#include <string>
#include <vector>

namespace tesmo
{

class Data;
class Rect;

// A TrueType (or other outline) font rendered by FreeType: plain coverage, coverage with an
// outline from FreeType's stroker, or distance fields. The file's bytes are read once per file
// the name resolves to and shared by every font of that file.
class FontFreeType : public Font
{
public:
    static constexpr int DistanceMapSpread = 3;

    // Not autoreleased: the creation reference passes to the atlas. Null (with a log line) for a
    // missing file, bytes that are no font, a size FreeType refuses, or a line that with its
    // outline and padding would not fit a page.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Ends the FreeType library once no font uses it any more: at once when none lives, else
    // when the last one goes. A later font starts it again.
    static void shutdownFreeType();
    static bool isFreeTypeInitialized();
    // How many fonts share the cached bytes of the file the name resolves to; 0 when none are cached.
    static int getCachedFontDataUsers(const std::string& fontName);

    ~FontFreeType() override;
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    FontAtlas* createFontAtlas() override;
    // Entry i, for the first unit of a letter (a surrogate pair is one), holds the kerning between
    // the letter before it and that letter; entry 0 and those of a pair's second unit are 0.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;
    int getHorizontalKerningForChars(char32_t firstChar, char32_t secondChar) const;
    int getFontMaxHeight() const override;
    int getFontAscender() const;

    // The glyph of a code point (any the font maps, past U+FFFF too): its pixels (two bytes each,
    // outline then glyph, when the font has an outline), valid until the next call; null without
    // a glyph. A glyph without pixels (a space) gives null with its advance.
    const unsigned char* getGlyphBitmap(char32_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                        int& xAdvance);
    // Writes the glyph into a page of FontAtlas::CacheTextureWidth pixels per row at (posX,
    // posY); pixels outside the page are not written.
    void renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight) const;

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    const std::string& getFontName() const { return _fontName; }
    FT_Face getFTFace() const { return _fontRef; }

private:
    FontFreeType(bool distanceFieldEnabled, int outline);

    static bool initFreeType();
    bool createFontObject(const std::string& fontName, float fontSize);
    const unsigned char* blendWithOutline(char32_t theChar, const unsigned char* glyph, long& width,
                                          long& height, Rect& outRect, int& xAdvance);
    bool renderOutline(char32_t theChar, std::vector<unsigned char>& outPixels, FT_BBox& outBox);
    void renderDistanceField(unsigned char* dest, int posX, int posY, const unsigned char* bitmap, long width,
                             long height) const;

    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    std::string _fontName;
    // The resolved file whose cached bytes the face reads.
    std::string _fontFile;
    // Those bytes, shared with the other fonts of the file; kept when an updated file replaces
    // them in the cache, as the face reads them for as long as it lives.
    std::shared_ptr<const Data> _fontData;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    // The blended pixels of the last outlined glyph.
    std::vector<unsigned char> _blendedBitmap;
};

} // namespace tesmo
