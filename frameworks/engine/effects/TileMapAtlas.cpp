/*
 * Turns an image of tile numbers into textured quads, one for each filled cell. Loading runs in a
 * fixed order: the map image is read, its filled cells are counted, the atlas is created with that
 * count, and then the quads are written column by column. Each filled cell's quad index is kept
 * under its coordinates, so a later change to a cell rewrites that one quad. The image stays in
 * memory to answer reads and changes until it is released.
 */
#include "effects/TileMapAtlas.h"

#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/TGALoader.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <string>

namespace tesmo
{

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                   int tileHeight)
{
    auto* atlas = new TileMapAtlas();
    if (!atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight))
    {
        // Drops the only reference; the destructor then frees a map image that was loaded before a
        // later step failed.
        atlas->release();
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

TileMapAtlas::TileMapAtlas() = default;

TileMapAtlas::~TileMapAtlas()
{
    releaseMap();
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                    int tileHeight)
{
    if (!loadTGAfile(mapFile))
        return false;
    // The count has to come before the base initialisation, which takes it as the number of quads
    // to make room for.
    calculateItemsToRender();
    if (_itemsToRender > TextureAtlas::kMaxCapacity)
        return false;
    if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, _itemsToRender))
        return false;
    // Tile numbers are cut from the texture row by row: it must hold at least one tile per row.
    if (_itemsPerRow <= 0)
        return false;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(_itemWidth) * _TGAInfo->width,
                        static_cast<float>(_itemHeight) * _TGAInfo->height));
    return true;
}

bool TileMapAtlas::loadTGAfile(const std::string& file)
{
    // Frees an earlier map first, so a second load does not leak it; a failed load therefore
    // leaves no map at all.
    releaseMap();
    sImageTGA* image = tgaLoad(FileUtils::getInstance()->fullPathForFilename(file).c_str());
    if (image == nullptr)
        return false;
    const bool usable = image->status == kTGAStatusOk && image->imageData != nullptr && image->width > 0 &&
                        image->height > 0 && (image->pixelDepth == 24 || image->pixelDepth == 32);
    if (!usable)
    {
        // The image is not yet held by _TGAInfo, so releaseMap would not free it.
        tgaDestroy(image);
        return false;
    }
    _TGAInfo = image;
    _bytesPerPixel = image->pixelDepth / 8;
    return true;
}

void TileMapAtlas::releaseMap()
{
    tgaDestroy(_TGAInfo);
    // Null is the sign of a missing map that pixelOffsetAt and updateAtlasValues test for.
    _TGAInfo = nullptr;
}

void TileMapAtlas::calculateItemsToRender()
{
    _itemsToRender = 0;
    const long pixels = static_cast<long>(_TGAInfo->width) * _TGAInfo->height;
    for (long i = 0; i < pixels; ++i)
    {
        if (_TGAInfo->imageData[i * _bytesPerPixel] != 0)
            ++_itemsToRender;
    }
}

long TileMapAtlas::pixelOffsetAt(const Vec2& position) const
{
    if (_TGAInfo == nullptr)
        return -1;
    const float x = position.x;
    const float y = position.y;
    // Written as a negated conjunction so that NaN, which fails every comparison, is rejected too,
    // before the casts to long.
    if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(_TGAInfo->width) &&
          y < static_cast<float>(_TGAInfo->height)))
        return -1;
    // Casting drops the fraction: in a map 10 wide, (2.7, 3.2) is cell 2 + 3 × 10 = 32, at byte 96
    // of a 24-bit image.
    const long cell = static_cast<long>(x) + static_cast<long>(y) * _TGAInfo->width;
    return cell * _bytesPerPixel;
}

std::string TileMapAtlas::keyOf(int x, int y)
{
    // The comma keeps cells apart: (1, 23) and (12, 3) would otherwise share a key.
    return std::to_string(x) + "," + std::to_string(y);
}

Color3B TileMapAtlas::getTileAt(const Vec2& position) const
{
    const long offset = pixelOffsetAt(position);
    if (offset < 0)
        return Color3B(0, 0, 0);
    const unsigned char* pixel = _TGAInfo->imageData + offset;
    return Color3B(pixel[0], pixel[1], pixel[2]);
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position)
{
    const long offset = pixelOffsetAt(position);
    if (offset < 0)
        return;
    unsigned char* pixel = _TGAInfo->imageData + offset;
    // An empty cell was not counted at load and has no quad, so there is nothing to change.
    if (pixel[0] == 0)
        return;
    pixel[0] = tile.r;
    pixel[1] = tile.g;
    pixel[2] = tile.b;
    // Whole cells: a fractional position names the cell it lies in.
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    const auto found = _posToAtlasIndex.find(keyOf(x, y));
    if (found == _posToAtlasIndex.end())
        return;
    updateAtlasValueAt(x, y, tile, found->second.asInt());
}

void TileMapAtlas::updateAtlasValues()
{
    if (_TGAInfo == nullptr || _textureAtlas == nullptr || getTexture() == nullptr || _itemsPerRow <= 0)
        return;
    ssize_t total = 0;
    // Indices follow this order: with all cells of a 2 by 2 map filled, (0, 0) gets 0, (0, 1) gets
    // 1 and (1, 0) gets 2. The bound on total keeps the quads within the number counted at load.
    for (int x = 0; x < _TGAInfo->width; ++x)
    {
        for (int y = 0; y < _TGAInfo->height && total < _itemsToRender; ++y)
        {
            const unsigned char* pixel =
                _TGAInfo->imageData +
                (static_cast<long>(x) + static_cast<long>(y) * _TGAInfo->width) * _bytesPerPixel;
            if (pixel[0] == 0)
                continue;
            updateAtlasValueAt(x, y, Color3B(pixel[0], pixel[1], pixel[2]), total);
            _posToAtlasIndex[keyOf(x, y)] = Value(static_cast<int>(total));
            ++total;
        }
    }
}

void TileMapAtlas::updateAtlasValueAt(int x, int y, const Color3B& value, ssize_t index)
{
    if (index < 0 || index >= _textureAtlas->getCapacity() || _itemsPerRow <= 0)
        return;
    Texture2D* texture = getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Tile sizes are scaled to pixels to match the texture's pixel size, while the quad's corners
    // stay unscaled. At scale 2 a tile 32 wide spans 64 pixels, a quarter of a texture 256 wide.
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    // With 16 tiles in a texture row, tile 35 is in column 3 of row 2, counting both from 0.
    const int column = value.r % _itemsPerRow;
    const int row = value.r / _itemsPerRow;
    const float left = static_cast<float>(column) * itemWidthInPixels / textureWide;
    const float right = left + itemWidthInPixels / textureWide;
    const float top = static_cast<float>(row) * itemHeightInPixels / textureHigh;
    const float bottom = top + itemHeightInPixels / textureHigh;
    const float x0 = static_cast<float>(x) * static_cast<float>(_itemWidth);
    const float y0 = static_cast<float>(y) * static_cast<float>(_itemHeight);
    const float x1 = x0 + static_cast<float>(_itemWidth);
    const float y1 = y0 + static_cast<float>(_itemHeight);
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[index];
    quad.tl = {Vec3(x0, y1, 0.0f), color, Tex2F(left, top)};
    quad.tr = {Vec3(x1, y1, 0.0f), color, Tex2F(right, top)};
    quad.bl = {Vec3(x0, y0, 0.0f), color, Tex2F(left, bottom)};
    quad.br = {Vec3(x1, y0, 0.0f), color, Tex2F(right, bottom)};
    _textureAtlas->setDirty(true);
    // Extends the drawn range just far enough to include this quad: index 5 with 3 quads in use
    // adds 3, making 6. Rewriting a quad already in use adds none.
    const ssize_t total = _textureAtlas->getTotalQuads();
    if (index >= total)
        _textureAtlas->increaseTotalQuadsWith(index - total + 1);
}

} // namespace tesmo
