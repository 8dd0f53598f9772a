#pragma once

#include "core/Ref.h"
#include "sprites-text-menus/FontLetterDefinition.h"

#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tesmo
{

class Font;
class Rect;
class FontFreeType;
class Texture2D;

// The glyph pages of one font and, per letter (a code point), where its glyph lies. Bitmap fonts
// and char maps fill it when it is made; FreeType fonts render into 512 x 512 pages as texts
// need glyphs, and a purge drops every page but the first.
class FontAtlas : public Ref
{
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;
    // Pages one FreeType atlas may hold (64 MiB, twice that with an outline): a text of many
    // distinct letters at a size near a page's would otherwise take a page per letter.
    static constexpr int kMaxPages = 256;
    static const char* const EVENT_PURGE_TEXTURES;

    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Retains the texture and stores it as the page.
    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot) const;
    const std::unordered_map<ssize_t, Texture2D*>& getTextures() const { return _atlasTextures; }

    // Replaces an older definition of the same letter.
    void addLetterDefinition(const FontLetterDefinition& letterDefinition);
    // False, with the out definition marked not valid and otherwise untouched, for a letter
    // without a definition.
    bool getLetterDefinitionForChar(char32_t letter, FontLetterDefinition& outDefinition) const;

    // True the first time a text asks this atlas for a letter it has no glyph for: a label's
    // layout names its missing letters only when one is new to the font, however often it is laid out.
    bool isFirstMissingLetter(char32_t letter) { return _missingLettersNamed.insert(letter).second; }

    // Renders the glyphs of the text's letters that have none yet, a surrogate pair being one
    // letter; false for fonts that are not FreeType.
    bool prepareLetterDefinitions(const std::u16string& utf16String);

    float getCommonLineHeight() const { return _commonLineHeight; }
    void setCommonLineHeight(float newHeight) { _commonLineHeight = newHeight; }
    const Font* getFont() const { return _font; }
    int getCurrentPageDataSize() const { return static_cast<int>(_currentPageData.size()); }

    // For a FreeType atlas of several pages: keeps page 0, forgets every glyph and tells the
    // labels, through EVENT_PURGE_TEXTURES, to render theirs again.
    void purgeTexturesAtlas();
    // How many purges emptied this atlas: a label that missed the notice sees a new count.
    unsigned int getPurgeCount() const { return _purgeCount; }
    // Releases every page texture.
    void relaseTextures();

private:
    void defineGlyph(FontFreeType& font, char32_t letter);
    // Renders the glyph into the page at the pen and fills the definition's box; a glyph larger
    // than a page, or one needing a page past kMaxPages, stays not valid.
    void placeBitmap(FontFreeType& font, const unsigned char* bitmap, long bitmapWidth, long bitmapHeight,
                     const Rect& rect, FontLetterDefinition& definition);
    void startNewPage();
    void uploadRows(int firstRow, int rowCount);
    int bytesPerPixel() const;
    int rowBottom() const;

    std::unordered_map<ssize_t, Texture2D*> _atlasTextures;
    std::unordered_map<char32_t, FontLetterDefinition> _letterDefinitions;
    float _commonLineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;
    // Tallest box of the row being filled: the next row starts below it.
    int _currentRowHeight = 0;
    bool _currentPageHasGlyphs = false;
    // First page row the running preparation has not uploaded yet.
    int _uploadStartRow = 0;
    float _letterPadding = 0.0f;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    unsigned int _purgeCount = 0;
    std::unordered_set<char32_t> _missingLettersNamed;
    bool _pagesFullLogged = false;
};

} // namespace tesmo
