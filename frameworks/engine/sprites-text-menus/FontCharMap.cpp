/*
 * Treats a texture as a grid of equal cells, one character a cell, and serves it as a font. The
 * create overloads for a list and for an image file load the texture and end in the one that takes
 * a texture, which checks the cell size. createFontAtlas then writes one definition a cell, row by
 * row from the start character, with the texture itself as page 0. Cell sizes are in points, while
 * line height and advance are in pixels.
 */
#include "sprites-text-menus/FontCharMap.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/Value.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/CharMapList.h"
#include "sprites-text-menus/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tesmo
{

namespace
{

const FileReader kFontCharMapReader("FontCharMap");

// Cells wider than the largest texture cannot exist; the bound keeps the truncation defined.
constexpr float kLargestItemSize = 65536.0f;
constexpr long long kLargestCodeUnit = 0xFFFF;

// A cell size in points from a size in pixels; none when it is below 1, not finite or too large.
std::optional<int> itemSizeInPoints(const Value& pixels)
{
    // 33 pixels at a content scale of 2 are 16.5 points, cut to 16. The isfinite test is needed
    // because a NaN makes both comparisons false and would reach the cast.
    const float points = pixels.asFloat() / Director::getInstance()->getContentScaleFactor();
    if (!std::isfinite(points) || points < 1.0f || points > kLargestItemSize)
        return std::nullopt;
    return static_cast<int>(points);
}

// A side of 0 would make createFontAtlas divide by zero.
bool isUsableItemSize(int itemWidth, int itemHeight)
{
    const auto usable = [](int size) { return size >= 1 && static_cast<float>(size) <= kLargestItemSize; };
    return usable(itemWidth) && usable(itemHeight);
}

} // namespace

std::optional<CharMapList> FontCharMap::readList(const std::string& plistFile)
{
    return CharMapList::read(plistFile, kFontCharMapReader);
}

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    const std::optional<CharMapList> list = readList(plistFile);
    if (!list)
        return nullptr;
    // The sizes are checked before the image is loaded, so an unusable list loads no texture.
    const std::optional<int> itemWidth = itemSizeInPoints(list->itemWidth);
    const std::optional<int> itemHeight = itemSizeInPoints(list->itemHeight);
    if (!itemWidth || !itemHeight)
    {
        log("FontCharMap: '%s' has no usable cell size", plistFile.c_str());
        return nullptr;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(list->imagePath);
    if (texture == nullptr)
        return nullptr;
    return create(texture, *itemWidth, *itemHeight, list->firstChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (texture == nullptr)
        return nullptr;
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (texture == nullptr || !isUsableItemSize(itemWidth, itemHeight))
    {
        log("FontCharMap: a char map needs a texture and cells of 1 to %g points a side",
            static_cast<double>(kLargestItemSize));
        return nullptr;
    }
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    // The caller gets no reference of its own; an atlas made from the font retains it and so keeps
    // it alive.
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight)
{
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new FontAtlas(*this);
    const Size size = _texture->getContentSize();
    // Cells cut off at the right or lower edge are dropped: 100 points across with cells of 16
    // give 6 columns.
    const int rows = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const int columns = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The layout reads line heights in pixels, as the other fonts give them.
    atlas->setCommonLineHeight(static_cast<float>(_itemHeight) * scale);

    // One definition serves for all cells; the loop changes only letter, U and V.
    FontLetterDefinition definition;
    definition.width = static_cast<float>(_itemWidth);
    definition.height = static_cast<float>(_itemHeight);
    definition.validDefinition = true;
    definition.xAdvance = truncateToInt(static_cast<double>(_itemWidth) * scale);

    // Only cells whose code is a UTF-16 code unit are defined.
    const long long cells = static_cast<long long>(rows) * columns;
    // A start of -3 skips cells 0 to 2, so the first letter is 0; a start of 65530 ends at cell 5,
    // letter 65535. An image smaller than one cell gives a lastCell of -1, so the loop with its
    // division by columns does not run.
    const long long firstCell = std::max(0LL, -static_cast<long long>(_mapStartChar));
    const long long lastCell = std::min(cells - 1, kLargestCodeUnit - _mapStartChar);
    for (long long cell = firstCell; cell <= lastCell; ++cell)
    {
        // With 10 columns, cells of 16 by 32 and a start of 48, cell 12 lies in row 1, column 2:
        // letter 60, U 32, V 32.
        const long long row = cell / columns;
        const long long column = cell % columns;
        definition.letter = static_cast<unsigned short>(_mapStartChar + cell);
        definition.U = static_cast<float>(_itemWidth * column);
        definition.V = static_cast<float>(_itemHeight * row);
        atlas->addLetterDefinition(definition);
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

// Char maps have no kerning: make_unique fills the array with zeros, one for each code unit. An
// empty text leaves outNumLetters as it was.
std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                     int& outNumLetters) const
{
    if (text.empty())
        return nullptr;
    outNumLetters = static_cast<int>(text.size());
    return std::make_unique<int[]>(text.size());
}

} // namespace tesmo
