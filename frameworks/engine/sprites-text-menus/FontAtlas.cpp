/*
 * Packs glyphs into texture pages and keeps, per letter, where its glyph lies. For a FreeType
 * font, the new letters of a text are rendered into a CPU copy of the current page, at a pen that
 * runs left to right and then down, and the touched rows are uploaded when the text is done or the
 * page is full. Other fonts get an empty atlas and fill it through the add methods. Only the
 * current page has a CPU copy, so earlier pages stay as they are until a purge drops them.
 */
#include "sprites-text-menus/FontAtlas.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/math/Rect.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Font.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/FontFreeType.h"

#include <algorithm>

namespace tesmo
{

const char* const FontAtlas::EVENT_PURGE_TEXTURES = "__cc_FontAtlasPurgeTextures";

namespace
{

constexpr int kPageWidth = FontAtlas::CacheTextureWidth;
constexpr int kPageHeight = FontAtlas::CacheTextureHeight;

// AI88 takes two bytes a pixel and A8 one. The test must match the one in bytesPerPixel, or buffer
// size and upload offsets no longer fit the texture.
Texture2D::PixelFormat pageFormat(const FontFreeType& font)
{
    return font.getOutlineSize() > 0 ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8;
}

// A glyph that gets no place: not valid, and nothing of it is kept but its letter.
void keepOnlyLetter(FontLetterDefinition& definition)
{
    const char32_t letter = definition.letter;
    definition = FontLetterDefinition{};
    definition.letter = letter;
}

} // namespace

// Retains the font, which therefore lives at least as long as the atlas. Only a FreeType font gets
// a blank page 0 and a page buffer, 262144 bytes or 524288 with an outline; for another font,
// textures and line height are left to its createFontAtlas.
FontAtlas::FontAtlas(Font& theFont) : _font(&theFont)
{
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (_fontFreeType == nullptr)
        return;

    _commonLineHeight = static_cast<float>(_fontFreeType->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    if (_fontFreeType->isDistanceFieldEnabled())
        _letterPadding += 2 * FontFreeType::DistanceMapSpread;
    _currentPageData.assign(static_cast<size_t>(kPageWidth) * kPageHeight * static_cast<size_t>(bytesPerPixel()), 0);

    auto* texture = new Texture2D();
    texture->initWithData(_currentPageData.data(), static_cast<ssize_t>(_currentPageData.size()),
                          pageFormat(*_fontFreeType), kPageWidth, kPageHeight, Size(kPageWidth, kPageHeight));
    addTexture(texture, 0);
    texture->release();
}

// The cache forgets the atlas first, so that no lookup returns it while it is torn down.
FontAtlas::~FontAtlas()
{
    FontAtlasCache::forgetDestroyedAtlas(this);
    _font->release();
    relaseTextures();
}

int FontAtlas::bytesPerPixel() const
{
    return _fontFreeType != nullptr && _fontFreeType->getOutlineSize() > 0 ? 2 : 1;
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    // Retaining before the old texture is released keeps a texture alive that is stored again in
    // its own slot.
    texture->retain();
    auto [entry, inserted] = _atlasTextures.emplace(slot, texture);
    if (!inserted)
    {
        entry->second->release();
        entry->second = texture;
    }
}

Texture2D* FontAtlas::getTexture(int slot) const
{
    const auto found = _atlasTextures.find(slot);
    return found != _atlasTextures.end() ? found->second : nullptr;
}

void FontAtlas::addLetterDefinition(const FontLetterDefinition& letterDefinition)
{
    _letterDefinitions[letterDefinition.letter] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char32_t letter, FontLetterDefinition& outDefinition) const
{
    const auto found = _letterDefinitions.find(letter);
    if (found == _letterDefinitions.end())
    {
        outDefinition.validDefinition = false;
        return false;
    }
    outDefinition = found->second;
    return true;
}

// Takes the line height or the row's tallest box, whichever is more, and stops at the page's end:
// a row at 500 with a line height of 30 ends at 512, not 530.
int FontAtlas::rowBottom() const
{
    const int rowHeight = std::max(static_cast<int>(_commonLineHeight), _currentRowHeight);
    return std::min(kPageHeight, static_cast<int>(_currentPageOrigY) + rowHeight);
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16String)
{
    if (_fontFreeType == nullptr)
        return false;
    // Rows above the pen's row went up with earlier calls. This one may be partly filled and still
    // gets glyphs, so the upload starts here; startNewPage sets it back to 0.
    _uploadStartRow = static_cast<int>(_currentPageOrigY);
    bool added = false;
    for (size_t index = 0; index < utf16String.size();
         index += StringUtils::unitsOfLetterAt(utf16String, index))
    {
        const char32_t letter = StringUtils::codePointAt(utf16String, index);
        // Letters that got no glyph have a definition too, so they are not rendered again for each
        // text.
        if (_letterDefinitions.count(letter) != 0)
            continue;
        defineGlyph(*_fontFreeType, letter);
        added = true;
    }
    if (added)
        uploadRows(_uploadStartRow, rowBottom() - _uploadStartRow);
    return true;
}

// Stores a definition whatever the outcome: a placed glyph, a blank with only an advance, or a
// letter marked not valid.
void FontAtlas::defineGlyph(FontFreeType& font, char32_t letter)
{
    FontLetterDefinition definition;
    definition.letter = letter;
    long bitmapWidth = 0;
    long bitmapHeight = 0;
    Rect rect;
    int xAdvance = 0;
    const unsigned char* bitmap = font.getGlyphBitmap(letter, bitmapWidth, bitmapHeight, rect, xAdvance);
    definition.xAdvance = xAdvance;
    if (bitmap != nullptr && bitmapWidth > 0 && bitmapHeight > 0)
    {
        placeBitmap(font, bitmap, bitmapWidth, bitmapHeight, rect, definition);
        _letterDefinitions[letter] = definition;
        return;
    }
    // A space has an advance and nothing to draw.
    definition.validDefinition = xAdvance != 0;
    _currentPageOrigX += 1;
    _letterDefinitions[letter] = definition;
}

void FontAtlas::placeBitmap(FontFreeType& font, const unsigned char* bitmap, long bitmapWidth, long bitmapHeight,
                            const Rect& rect, FontLetterDefinition& definition)
{
    // Half the padding goes on each side, so the box begins that much further left and higher than
    // the bare glyph.
    const float adjust = _letterPadding / 2;
    const int lineBottom = static_cast<int>(_commonLineHeight - static_cast<float>(_fontAscender));
    definition.width = rect.size.width + _letterPadding;
    definition.height = rect.size.height + _letterPadding;
    definition.offsetX = rect.origin.x + adjust;
    definition.offsetY = static_cast<float>(_fontAscender) + rect.origin.y - adjust;
    definition.clipBottom =
        static_cast<int>(static_cast<float>(lineBottom) - (adjust + (definition.height + rect.origin.y)));

    // The slot holds both the box and every pixel renderCharAt writes, so no glyph spills onto
    // its neighbours.
    const long spread = font.isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;
    const long slotWidth = std::max(static_cast<long>(definition.width), bitmapWidth + spread);
    const long slotHeight = std::max(static_cast<long>(definition.height), bitmapHeight + spread);
    // Tested before the pen moves: neither a new row nor a new page could hold such a glyph.
    if (slotWidth > kPageWidth || slotHeight > kPageHeight)
    {
        keepOnlyLetter(definition);
        return;
    }
    const int width = static_cast<int>(slotWidth);
    const int height = static_cast<int>(slotHeight);
    const int lineHeight = static_cast<int>(_commonLineHeight);

    // With the pen at 500, a slot 20 wide would end at 520, past 512, so it opens a new row. With
    // a line height of 30 and a tallest box of 34, that row starts 34 lower.
    if (_currentPageOrigX + static_cast<float>(width) > kPageWidth)
    {
        _currentPageOrigY += static_cast<float>(std::max(lineHeight, _currentRowHeight));
        _currentPageOrigX = 0;
        _currentRowHeight = 0;
    }
    // An empty page takes the glyph even when it fills the page: a slot 512 high at row 0 reaches
    // the limit too, and without the flag it would leave a blank page behind.
    if (_currentPageHasGlyphs && _currentPageOrigY + static_cast<float>(std::max(lineHeight, height)) >= kPageHeight)
    {
        if (_currentPage + 1 >= kMaxPages)
        {
            if (!_pagesFullLogged)
                log("FontAtlas: the glyphs of one font fill at most %d pages; letters needing more are not drawn",
                    kMaxPages);
            _pagesFullLogged = true;
            keepOnlyLetter(definition);
            return;
        }
        startNewPage();
    }

    font.renderCharAt(_currentPageData.data(), static_cast<int>(_currentPageOrigX),
                      static_cast<int>(_currentPageOrigY), bitmap, bitmapWidth, bitmapHeight);
    definition.validDefinition = true;
    definition.U = _currentPageOrigX;
    definition.V = _currentPageOrigY;
    definition.textureID = _currentPage;
    // One free column keeps neighbours apart: a slot 20 wide at 100 moves the pen to 121.
    _currentPageOrigX += static_cast<float>(width + 1);
    _currentRowHeight = std::max(_currentRowHeight, height);
    _currentPageHasGlyphs = true;

    // Box and page position are divided by the content scale: at a scale of 2, a U of 100 is
    // stored as 50. Offsets, advance and clipBottom stay undivided.
    const float scale = Director::getInstance()->getContentScaleFactor();
    definition.width /= scale;
    definition.height /= scale;
    definition.U /= scale;
    definition.V /= scale;
}

void FontAtlas::startNewPage()
{
    // The old page has to go up before the buffer is cleared and before _currentPage moves on,
    // because uploadRows reads both.
    uploadRows(_uploadStartRow, kPageHeight - _uploadStartRow);
    _uploadStartRow = 0;
    _currentPageOrigX = 0;
    _currentPageOrigY = 0;
    _currentRowHeight = 0;
    _currentPageHasGlyphs = false;
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    ++_currentPage;

    auto* texture = new Texture2D();
    if (_antialiasEnabled)
        texture->setAntiAliasTexParameters();
    else
        texture->setAliasTexParameters();
    texture->initWithData(_currentPageData.data(), static_cast<ssize_t>(_currentPageData.size()),
                          pageFormat(*_fontFreeType), kPageWidth, kPageHeight, Size(kPageWidth, kPageHeight));
    addTexture(texture, _currentPage);
    texture->release();
}

// Sends whole rows of the buffer to the current page's texture. The range is clamped to the page,
// and a count of zero or less uploads nothing.
void FontAtlas::uploadRows(int firstRow, int rowCount)
{
    firstRow = std::clamp(firstRow, 0, kPageHeight);
    rowCount = std::clamp(rowCount, 0, kPageHeight - firstRow);
    Texture2D* page = getTexture(_currentPage);
    if (page == nullptr || rowCount == 0)
        return;
    const size_t rowBytes = static_cast<size_t>(kPageWidth) * static_cast<size_t>(bytesPerPixel());
    page->updateWithData(_currentPageData.data() + static_cast<size_t>(firstRow) * rowBytes, 0, firstRow,
                         kPageWidth, rowCount);
}

// An atlas with a single page is left as it is: its purge count stays and no event is sent.
void FontAtlas::purgeTexturesAtlas()
{
    if (_fontFreeType == nullptr || _atlasTextures.size() <= 1)
        return;
    Texture2D* firstPage = getTexture(0);
    // This extra hold carries page 0 through relaseTextures, which would otherwise be free to
    // destroy it before it is put back.
    if (firstPage != nullptr)
        firstPage->retain();
    relaseTextures();
    if (firstPage != nullptr)
    {
        addTexture(firstPage, 0);
        firstPage->release();
    }
    _letterDefinitions.clear();
    // The texture of page 0 keeps its old pixels for now; later uploads replace them, row by row,
    // from this cleared buffer.
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    _currentPage = 0;
    _currentPageOrigX = 0;
    _currentPageOrigY = 0;
    _currentRowHeight = 0;
    _currentPageHasGlyphs = false;
    _pagesFullLogged = false;
    // Counted before the event, so that a listener already reads the new value.
    ++_purgeCount;

    // A listener may give back the last hold on this atlas: it stays alive until the dispatch ends.
    retain();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_PURGE_TEXTURES, this);
    release();
}

void FontAtlas::relaseTextures()
{
    for (auto& [slot, texture] : _atlasTextures)
        texture->release();
    _atlasTextures.clear();
}

} // namespace tesmo
