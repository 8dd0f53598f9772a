/*
 * Provides the glyph sets a font can be built from and remembers which one is chosen. The two
 * built-in sets are made once as UTF-8 strings; a custom text is stored by
 * setCurrentGlyphCollection and takes precedence in getCurrentGlyphCollection.
 */
#include "sprites-text-menus/Font.h"

#include "platform/FileUtils.h"

namespace tesmo
{

namespace
{

std::string printableAsciiInOrder()
{
    std::string glyphs;
    for (char c = '!'; c <= '~'; ++c)
        glyphs += c;
    return glyphs;
}

std::string nehe()
{
    return printableAsciiInOrder() + " ";
}

std::string asciiAndLatin1()
{
    std::string glyphs = printableAsciiInOrder();
    // The set starts with the quotation mark, then the exclamation mark.
    std::swap(glyphs[0], glyphs[1]);
    for (unsigned code = 0xA1; code <= 0xFE; ++code)
    {
        // Codes from 0xA1 take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
        glyphs += static_cast<char>(0xC0 | (code >> 6));
        glyphs += static_cast<char>(0x80 | (code & 0x3F));
    }
    return glyphs + " ";
}

const std::string& neheGlyphs()
{
    static const std::string glyphs = nehe();
    return glyphs;
}

const std::string& asciiGlyphs()
{
    static const std::string glyphs = asciiAndLatin1();
    return glyphs;
}

} // namespace

// The pointers stay valid because the strings behind them are function statics.
const char* Font::_glyphNEHE = neheGlyphs().c_str();
const char* Font::_glyphASCII = asciiGlyphs().c_str();

void Font::setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs)
{
    _customGlyphs.clear();
    _hasCustomGlyphs = false;
    const bool keepsCustomText = glyphs == GlyphCollection::DYNAMIC || glyphs == GlyphCollection::CUSTOM;
    if (keepsCustomText && customGlyphs != nullptr)
    {
        _customGlyphs = customGlyphs;
        _hasCustomGlyphs = true;
    }
    _usedGlyphs = glyphs;
}

std::string Font::resolvedFile(const std::string& fontFile)
{
    FileUtils* files = FileUtils::getInstance();
    return FileUtils::normalPath(files != nullptr ? files->fullPathForFilename(fontFile) : fontFile);
}

const char* Font::getCurrentGlyphCollection() const
{
    // This pointer holds only until the collection is next set. Dynamic or custom without a text
    // gives null.
    if (_hasCustomGlyphs)
        return _customGlyphs.c_str();
    switch (_usedGlyphs)
    {
    case GlyphCollection::NEHE:
        return _glyphNEHE;
    case GlyphCollection::ASCII:
        return _glyphASCII;
    default:
        return nullptr;
    }
}

} // namespace tesmo
