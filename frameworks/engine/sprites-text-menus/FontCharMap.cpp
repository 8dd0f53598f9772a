#include "sprites-text-menus/FontCharMap.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/Utils.h"
#include "core/Value.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tesmo
{

namespace
{

// Cells wider than the largest texture cannot exist; the bound keeps the truncation defined.
constexpr float kLargestItemSize = 65536.0f;
constexpr long long kLargestCodeUnit = 0xFFFF;

// The folder of a list's full path, with its "/"; a path without "/" is taken whole.
std::string directoryOf(const std::string& fullPath)
{
    const size_t slash = fullPath.rfind('/');
    return (slash == std::string::npos ? fullPath : fullPath.substr(0, slash)) + "/";
}

const Value* findKey(const ValueMap& dict, const char* key)
{
    const auto found = dict.find(key);
    return found != dict.end() ? &found->second : nullptr;
}

// A cell size in points from a size in pixels; none when it is below 1, not finite or too large.
std::optional<int> itemSizeInPoints(const Value& pixels)
{
    const float points = pixels.asFloat() / Director::getInstance()->getContentScaleFactor();
    if (!std::isfinite(points) || points < 1.0f || points > kLargestItemSize)
        return std::nullopt;
    return static_cast<int>(points);
}

bool isUsableItemSize(int itemWidth, int itemHeight)
{
    const auto usable = [](int size) { return size >= 1 && static_cast<float>(size) <= kLargestItemSize; };
    return usable(itemWidth) && usable(itemHeight);
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    const ValueMap dict = files->getValueMapFromFile(fullPath);
    const Value* textureFilename = findKey(dict, "textureFilename");
    const Value* width = findKey(dict, "itemWidth");
    const Value* height = findKey(dict, "itemHeight");
    const Value* firstChar = findKey(dict, "firstChar");
    if (textureFilename == nullptr || width == nullptr || height == nullptr || firstChar == nullptr)
    {
        log("FontCharMap: '%s' is not a char-map list", plistFile.c_str());
        return nullptr;
    }
    // Lists come with downloadable resources: their image has to lie next to them.
    const std::string imageName = textureFilename->asString();
    const std::string imagePath = directoryOf(fullPath) + imageName;
    if (!utils::isReferencedFileAllowed(imageName, imagePath))
    {
        log("FontCharMap: '%s' names the image '%s' outside the resource folders", plistFile.c_str(),
            imageName.c_str());
        return nullptr;
    }
    const std::optional<int> itemWidth = itemSizeInPoints(*width);
    const std::optional<int> itemHeight = itemSizeInPoints(*height);
    if (!itemWidth || !itemHeight)
    {
        log("FontCharMap: '%s' has no usable cell size", plistFile.c_str());
        return nullptr;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(imagePath);
    if (texture == nullptr)
        return nullptr;
    return create(texture, *itemWidth, *itemHeight, firstChar->asInt());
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
    const int rows = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const int columns = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The layout reads line heights in pixels, as the other fonts give them.
    atlas->setCommonLineHeight(static_cast<float>(_itemHeight) * scale);

    FontLetterDefinition definition;
    definition.width = static_cast<float>(_itemWidth);
    definition.height = static_cast<float>(_itemHeight);
    definition.validDefinition = true;
    definition.xAdvance = truncateToInt(static_cast<double>(_itemWidth) * scale);

    // Only cells whose code is a UTF-16 code unit are defined.
    const long long cells = static_cast<long long>(rows) * columns;
    const long long firstCell = std::max(0LL, -static_cast<long long>(_mapStartChar));
    const long long lastCell = std::min(cells - 1, kLargestCodeUnit - _mapStartChar);
    for (long long cell = firstCell; cell <= lastCell; ++cell)
    {
        const long long row = cell / columns;
        const long long column = cell % columns;
        definition.letterCharUTF16 = static_cast<unsigned short>(_mapStartChar + cell);
        definition.U = static_cast<float>(_itemWidth * column);
        definition.V = static_cast<float>(_itemHeight * row);
        atlas->addLetterDefinition(definition);
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                     int& outNumLetters) const
{
    if (text.empty())
        return nullptr;
    outNumLetters = static_cast<int>(text.size());
    return std::make_unique<int[]>(text.size());
}

} // namespace tesmo
