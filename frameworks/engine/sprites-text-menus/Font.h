#pragma once

#include "core/Ref.h"
#include "sprites-text-menus/GlyphCollection.h"

#include <memory>
#include <string>

namespace tesmo
{

class FontAtlas;

// A source of glyphs for labels: TrueType through FreeType, bitmap fonts, char maps.
class Font : public Ref
{
public:
    // "!" to "~" in code order, then a space.
    static const char* _glyphNEHE;
    // The same with the double quote first, then "!", then U+00A1 to U+00FE, then a space.
    static const char* _glyphASCII;

    // A new atlas that the caller owns; null when the font cannot make one.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning amount in pixels per code unit, outNumLetters of them; null for an empty text.
    // Entry i is the kerning between the letter before unit i and the letter at it: the layout
    // moves the pen by it before that letter.
    virtual std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                    int& outNumLetters) const = 0;
    // The UTF-8 characters to prepare before any text asks for them; null for none.
    virtual const char* getCurrentGlyphCollection() const;
    virtual int getFontMaxHeight() const { return 0; }

    // The file a font's name stands for now: its full path along the search paths (a name found
    // nowhere in its normal form). Every font cache keys on it, so that all spellings of a file
    // share one entry and a file of the same name written earlier on the search paths (an update)
    // gets an entry of its own instead of the old file's.
    static std::string resolvedFile(const std::string& fontFile);

    // NEHE and ASCII keep no custom text; dynamic and custom keep a copy of customGlyphs when
    // one is given.
    void setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);
    GlyphCollection getUsedGlyphCollection() const { return _usedGlyphs; }

protected:
    Font() = default;

private:
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    bool _hasCustomGlyphs = false;
};

} // namespace tesmo
