#include "effects/TMXLayer.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/Prefetch.h"
#include "core/StringUtils.h"
#include "effects/TMXLayerInfo.h"
#include "effects/TMXMapInfo.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "platform/linux/FileSystem.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tesmo
{

// Every cell a layer may hold finds room in one atlas.
static_assert(TMXLayerInfo::kMaxCells <= static_cast<double>(TextureAtlas::kMaxCapacity));

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    auto* layer = new TMXLayer();
    if (!layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo))
    {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

TMXLayer::TMXLayer() = default;

TMXLayer::~TMXLayer()
{
    if (_tileSet != nullptr)
        _tileSet->release();
    if (_laidOutTileSet != nullptr)
        _laidOutTileSet->release();
    if (_reusedTile != nullptr)
    {
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->release();
    }
    std::free(_tiles);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    if (_initialised)
    {
        log("TMXLayer: the layer \"%s\" is initialised already", _layerName.c_str());
        return false;
    }
    if (layerInfo == nullptr || mapInfo == nullptr)
        return false;
    TMXLayerInfo::cellGrid(layerInfo->_layerSize, &_gridWidth, &_gridHeight);
    // The atlas grows with the tiles views show: an empty or unseen layer costs next to nothing.
    Texture2D* texture = tilesetTexture(tilesetInfo, *mapInfo);
    if (!SpriteBatchNode::initWithTexture(texture, 1))
        return false;
    _initialised = true;

    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // The layer owns the GIDs from now on; a later layer of the same info gets none.
    _tiles = layerInfo->_ownTiles ? layerInfo->_tiles : nullptr;
    layerInfo->_tiles = nullptr;
    layerInfo->_ownTiles = false;
    // Nothing is laid out before setupTiles: only the tiles set meanwhile show.
    _pages.reset(static_cast<size_t>(_gridWidth) * static_cast<size_t>(_gridHeight), [](int) { return 0u; });
    _opacity = layerInfo->_opacity;
    _properties = layerInfo->getProperties();
    _contentScaleFactor = Director::getInstance()->getContentScaleFactor();
    setTileSet(tilesetInfo);
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();
    const Vec2 offset = calculateLayerOffset(layerInfo->_offset);
    setPosition(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor);
    setContentSize(Size(_layerSize.width * _mapTileSize.width / _contentScaleFactor,
                        _layerSize.height * _mapTileSize.height / _contentScaleFactor));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

namespace
{

const FileReader kTilesetImageReader("TMXLayer");

} // namespace

// A name that gives no image is named with the map that asked for it, once, before the cache would
// name it alone (or, for a folder, not at all).
Texture2D* TMXLayer::tilesetTexture(const TMXTilesetInfo* tileset, const TMXMapInfo& mapInfo)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (tileset == nullptr || cache == nullptr)
        return nullptr;
    const std::string& name = tileset->_sourceImage;
    const FileReader::Words askedBy = kTilesetImageReader.about("a tileset image of " + mapInfo.mapName());
    if (tileset->_imageNameEmpty)
    {
        MissingFileLog::reportRefused(name, askedBy, "the name is empty");
        return nullptr;
    }
    // A name the map's reader refused was named then.
    if (name.empty())
        return nullptr;
    if (MissingFileLog::reportIfMissing(name, askedBy.text()))
        return nullptr;
    if (FileSystem::isDirectory(FileUtils::getInstance()->fullPathForFilename(name)))
    {
        MissingFileLog::reportRefused(name, askedBy, "it is a folder");
        return nullptr;
    }
    return cache->addImage(name);
}

bool TMXLayer::drawsTile(uint32_t gid, const TMXTilesetInfo* tileset)
{
    const uint32_t tile = gid & kTMXFlippedMask;
    return tile != 0 && tileset != nullptr && tile >= tileset->_firstGid;
}

void TMXLayer::setTileSet(TMXTilesetInfo* info)
{
    if (info == _tileSet)
        return;
    if (info != nullptr)
        info->retain();
    if (_tileSet != nullptr)
        _tileSet->release();
    _tileSet = info;
}

bool TMXLayer::canHoldQuads() const
{
    return _tileSet != nullptr && _tiles != nullptr && getTexture() != nullptr;
}

Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset) const
{
    switch (_layerOrientation)
    {
    case TMXOrientationOrtho:
        return Vec2(offset.x * _mapTileSize.width, -offset.y * _mapTileSize.height);
    case TMXOrientationIso:
        return Vec2(_mapTileSize.width / 2 * (offset.x - offset.y),
                    _mapTileSize.height / 2 * (-offset.x - offset.y));
    default:
        return Vec2::ZERO;
    }
}

// ---- Building ----

void TMXLayer::clearTileSprites(bool cleanup)
{
    // Tile sprites carry their cell with them; copy, since removing edits the children.
    const std::vector<Node*> children(getChildren().begin(), getChildren().end());
    for (Node* child : children)
        removeChild(child, cleanup);
}

void TMXLayer::setupTiles()
{
    if (getTextureAtlas() == nullptr)
        return;
    // Builds from nothing, so a second call adds nothing.
    SpriteBatchNode::removeAllChildrenWithCleanup(true);
    _turnedTiles = false;
    _laidOut = currentLayout();
    _quadsOffLayout = false;
    _pagesPlacedOtherwise.clear();
    ++_cellsVersion;
    TMXTilesetInfo* laidOutTileSet = canHoldQuads() ? _tileSet : nullptr;
    if (laidOutTileSet != nullptr)
        laidOutTileSet->retain();
    if (_laidOutTileSet != nullptr)
        _laidOutTileSet->release();
    _laidOutTileSet = laidOutTileSet;
    const size_t cells = static_cast<size_t>(_gridWidth) * static_cast<size_t>(_gridHeight);
    if (!canHoldQuads())
    {
        _pages.reset(cells, [](int) { return 0u; });
        return;
    }
    Texture2D* texture = getTexture();
    _tileSet->_imageSize = texture->getContentSizeInPixels();
    texture->setAliasTexParameters();
    parseInternalProperties();
    // The quads are written when views first show their pages; only the tiles are counted now.
    _pages.reset(cells,
                 [this](int page)
                 {
                     const uint32_t* gids = _tiles + TMXTilePages::firstCellOf(page);
                     uint32_t tiles = 0;
                     for (int i = 0; i < _pages.cellsIn(page); ++i)
                     {
                         const bool drawn = drawsTile(gids[i], _tileSet);
                         tiles |= drawn ? 1u << i : 0u;
                         _turnedTiles = _turnedTiles || (drawn && (gids[i] & kTMXTileDiagonalFlag) != 0);
                     }
                     return tiles;
                 });
}

void TMXLayer::parseInternalProperties()
{
    const Value vertexZ = getProperty("cc_vertexz");
    if (vertexZ.isNull())
        return;
    if (vertexZ.asString() == "automatic")
    {
        _useAutomaticVertexZ = true;
        const float alpha = getProperty("cc_alpha_func").asFloat();
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST));
        GLProgram* program = getGLProgram();
        if (program != nullptr)
        {
            const GLint location = program->getUniformLocation("CC_alpha_value");
            program->use();
            program->setUniformLocationWith1f(location, alpha);
        }
        return;
    }
    _vertexZvalue = parseInt(vertexZ.asString().c_str());
}

void TMXLayer::releaseMap()
{
    std::free(_tiles);
    _tiles = nullptr;
    _pages.reset(0, [](int) { return 0u; });
    ++_cellsVersion;
}

void TMXLayer::setTiles(uint32_t* tiles)
{
    if (tiles == _tiles)
        return;
    clearTileSprites(true);
    std::free(_tiles);
    _tiles = tiles;
    setupTiles();
}

// ---- Cells ----

int TMXLayer::cellIndexAt(const Vec2& tileCoordinate) const
{
    const float x = tileCoordinate.x;
    const float y = tileCoordinate.y;
    // NaN fails every comparison.
    if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(_gridWidth) &&
          y < static_cast<float>(_gridHeight)))
        return -1;
    return static_cast<int>(x) + static_cast<int>(y) * _gridWidth;
}

Vec2 TMXLayer::coordinateOf(int cell) const
{
    return Vec2(static_cast<float>(cell % _gridWidth), static_cast<float>(cell / _gridWidth));
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags_* flags) const
{
    const int cell = canHoldQuads() ? cellIndexAt(tileCoordinate) : -1;
    const uint32_t raw = cell >= 0 ? _tiles[cell] : 0;
    if (flags != nullptr)
        *flags = static_cast<TMXTileFlags_>(raw & kTMXFlipedAll);
    return raw & kTMXFlippedMask;
}

Vec2 TMXLayer::getPositionAt(const Vec2& tileCoordinate) const
{
    return cellCorner(currentLayout(), tileCoordinate);
}

TMXLayer::Layout TMXLayer::currentLayout() const
{
    Layout layout;
    layout.layerSize = _layerSize;
    layout.mapTileSize = _mapTileSize;
    layout.orientation = _layerOrientation;
    layout.positionScale = Director::getInstance()->getContentScaleFactor();
    if (_tileSet != nullptr)
        layout.tileExtent = Size(_tileSet->_tileSize.width / _contentScaleFactor,
                                 _tileSet->_tileSize.height / _contentScaleFactor);
    return layout;
}

float TMXLayer::orthogonalCornerX(const Layout& layout, float x)
{
    return x * layout.mapTileSize.width / layout.positionScale;
}

float TMXLayer::orthogonalCornerY(const Layout& layout, float y)
{
    return (layout.layerSize.height - y - 1) * layout.mapTileSize.height / layout.positionScale;
}

Vec2 TMXLayer::cellCorner(const Layout& layout, const Vec2& tileCoordinate)
{
    const float x = tileCoordinate.x;
    const float y = tileCoordinate.y;
    const float width = layout.mapTileSize.width;
    const float height = layout.mapTileSize.height;
    const Size& layerSize = layout.layerSize;
    Vec2 position;
    switch (layout.orientation)
    {
    case TMXOrientationOrtho:
        return Vec2(orthogonalCornerX(layout, x), orthogonalCornerY(layout, y));
    case TMXOrientationIso:
        position =
            Vec2(width / 2 * (layerSize.width + x - y - 1), height / 2 * (layerSize.height * 2 - x - y - 2));
        break;
    case TMXOrientationHex:
    {
        // Odd columns sit half a tile lower.
        const float shift = truncateToInt(x) % 2 == 1 ? -height / 2 : 0.0f;
        position = Vec2(x * width * 3 / 4, (layerSize.height - y - 1) * height + shift);
        break;
    }
    default:
        break;
    }
    return Vec2(position.x / layout.positionScale, position.y / layout.positionScale);
}

bool TMXLayer::notePlacement(int page)
{
    const bool onLayout = currentLayout() == _laidOut;
    _quadsOffLayout = _quadsOffLayout || !onLayout;
    if (onLayout && _tileSet == _laidOutTileSet)
        return true;
    // Written again as laid out, the page would lose the tile placed now.
    if (_pagesPlacedOtherwise.insert(page).second)
        _pages.pin(page);
    return false;
}

float TMXLayer::getVertexZForPos(const Layout& layout, const Vec2& tileCoordinate) const
{
    if (!_useAutomaticVertexZ)
        return static_cast<float>(_vertexZvalue);
    const double x = tileCoordinate.x;
    const double y = tileCoordinate.y;
    const Size& layerSize = layout.layerSize;
    switch (layout.orientation)
    {
    case TMXOrientationIso:
    {
        const double depth = std::trunc(static_cast<double>(layerSize.width) + layerSize.height);
        return static_cast<float>(truncateToInt(-(depth - (x + y))));
    }
    case TMXOrientationOrtho:
        return static_cast<float>(-static_cast<double>(truncateToInt(layerSize.height - y)));
    default:
        return 0.0f;
    }
}

Value TMXLayer::getProperty(const std::string& propertyName) const
{
    const auto found = _properties.find(propertyName);
    return found != _properties.end() ? found->second : Value();
}

Rect TMXLayer::tileRectInPoints(const TMXTilesetInfo& tileset, uint32_t gid) const
{
    const Rect pixels = tileset.getRectForGID(gid);
    return Rect(pixels.origin.x / _contentScaleFactor, pixels.origin.y / _contentScaleFactor,
                pixels.size.width / _contentScaleFactor, pixels.size.height / _contentScaleFactor);
}

bool TMXLayer::tilesetHasTile(uint32_t gid) const
{
    const uint32_t tile = gid & kTMXFlippedMask;
    if (tile < _tileSet->_firstGid)
        return false;
    const Rect pixels = _tileSet->getRectForGID(tile);
    return pixels.getMaxX() <= _tileSet->_imageSize.width && pixels.getMaxY() <= _tileSet->_imageSize.height;
}

void TMXLayer::refuseForeignGid(uint32_t gid)
{
    if (_foreignGidNamed)
        return;
    _foreignGidNamed = true;
    log("TMXLayer: GID %u is no tile of the tileset \"%s\" that the layer \"%s\" draws from; setTileGID sets "
        "no such GID (named once a layer)",
        static_cast<unsigned>(gid & kTMXFlippedMask), _tileSet->_name.c_str(), _layerName.c_str());
}

Sprite* TMXLayer::reusedTileWithRect(const Rect& rect)
{
    if (_reusedTile == nullptr)
    {
        _reusedTile = Sprite::createWithTexture(getTexture(), rect);
        _reusedTile->setBatchNode(this);
        _reusedTile->retain();
        return _reusedTile;
    }
    // Without its batch the sprite re-initialises without touching the atlas.
    _reusedTile->setBatchNode(nullptr);
    _reusedTile->setTextureRect(rect, false, rect.size);
    _reusedTile->setBatchNode(this);
    return _reusedTile;
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Layout& layout, const Vec2& tileCoordinate, uint32_t gid)
{
    const Vec2 position = cellCorner(layout, tileCoordinate);
    sprite->setPosition(position);
    sprite->setPositionZ(getVertexZForPos(layout, tileCoordinate));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setOpacity(_opacity);
    // A reused sprite keeps nothing of the tile before.
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);
    sprite->setAnchorPoint(Vec2::ZERO);
    if ((gid & kTMXTileDiagonalFlag) != 0)
    {
        _turnedTiles = true;
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size& size = sprite->getContentSize();
        sprite->setPosition(Vec2(position.x + size.height / 2, position.y + size.width / 2));
        const uint32_t flips = gid & (kTMXTileHorizontalFlag | kTMXTileVerticalFlag);
        if (flips == kTMXTileHorizontalFlag)
            sprite->setRotation(90.0f);
        else if (flips == kTMXTileVerticalFlag)
            sprite->setRotation(270.0f);
        else if (flips == (kTMXTileHorizontalFlag | kTMXTileVerticalFlag))
        {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        }
        else
        {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
        return;
    }
    sprite->setFlippedX((gid & kTMXTileHorizontalFlag) != 0);
    sprite->setFlippedY((gid & kTMXTileVerticalFlag) != 0);
}

// ---- Pages ----

int TMXLayer::slotOfPage(int page)
{
    const TMXTilePages::Slot found = givenSlot(page);
    if (found.fresh)
    {
        TileLooks looks;
        fillPage(page, found.slot, &looks);
    }
    return found.slot;
}

TMXTilePages::Slot TMXLayer::givenSlot(int page)
{
    constexpr auto kMaxSlots = static_cast<int>(TextureAtlas::kMaxCapacity / TMXTilePages::kCells);
    const TMXTilePages::Slot found = _pages.slotFor(page, kMaxSlots);
    if (found.slot >= 0 && roomForSlots(found.slot + 1))
        return found;
    _pages.dropSlot(page);
    if (!_atlasFullLogged)
    {
        log("TMXLayer: the layer \"%s\" finds no room for more than %ld tiles; the others keep their GIDs "
            "without a quad",
            _layerName.c_str(), static_cast<long>(getTextureAtlas()->getCapacity()));
        _atlasFullLogged = true;
    }
    return {-1, false};
}

void TMXLayer::askForPage(int page, int slot)
{
    _pagesToFill.push_back({page, slot});
    const int firstCell = TMXTilePages::firstCellOf(page);
    prefetchBytes(_tiles + firstCell, static_cast<size_t>(_pages.cellsIn(page)) * sizeof(uint32_t));
    getTextureAtlas()->prefetchQuadsInUse(static_cast<ssize_t>(slot) * TMXTilePages::kCells, TMXTilePages::kCells);
}

void TMXLayer::fillAskedPages()
{
    TileLooks looks;
    for (const auto& [page, slot] : _pagesToFill)
        fillPage(page, slot, &looks);
    _pagesToFill.clear();
}

bool TMXLayer::roomForSlots(int slots)
{
    TextureAtlas* atlas = getTextureAtlas();
    const ssize_t needed = static_cast<ssize_t>(slots) * TMXTilePages::kCells;
    const ssize_t capacity = atlas->getCapacity();
    // Doubling keeps the copies of a growing view to twice its quads.
    if (capacity < needed &&
        !atlas->resizeCapacity(std::min(std::max(needed, 2 * capacity), TextureAtlas::kMaxCapacity)))
        return false;
    if (atlas->getTotalQuads() < needed)
        atlas->increaseTotalQuadsWith(needed - atlas->getTotalQuads());
    return true;
}

// A page's tiles lie in its slot in cell order from the slot's first quad; the rest of the slot is empty.
// The slot is uploaded as a span of its own, whatever else was written.
void TMXLayer::fillPage(int page, int slot, TileLooks* looks)
{
    const ssize_t first = static_cast<ssize_t>(slot) * TMXTilePages::kCells;
    const int tiles = _laidOutTileSet != nullptr ? _pages.tilesIn(page) : 0;
    V3F_C4B_T2F_Quad* quads = getTextureAtlas()->quadsToRewrite(first, TMXTilePages::kCells);
    std::memset(static_cast<void*>(quads + tiles), 0,
                static_cast<size_t>(TMXTilePages::kCells - tiles) * sizeof(V3F_C4B_T2F_Quad));
    if (tiles == 0)
        return;
    const TMXTilesetInfo& tileset = *_laidOutTileSet;
    const int firstCell = TMXTilePages::firstCellOf(page);
    // The cells' rows and columns follow from the page's first cell without a division a tile.
    int rowStart = firstCell - firstCell % _gridWidth;
    int row = firstCell / _gridWidth;
    // An orthogonal cell's corner is its column's x and its row's y.
    const bool orthogonal = _laidOut.orientation == TMXOrientationOrtho;
    float rowY = orthogonal ? orthogonalCornerY(_laidOut, static_cast<float>(row)) : 0.0f;
    const float z = static_cast<float>(_vertexZvalue);
    Color4B colour;
    bool colourKnown = false;
    int index = 0;
    for (uint32_t bits = _pages.tilesOf(page); bits != 0; bits &= bits - 1u, ++index)
    {
        const int cell = firstCell + std::countr_zero(bits);
        if (cell - rowStart >= _gridWidth)
        {
            do
            {
                rowStart += _gridWidth;
                ++row;
            } while (cell - rowStart >= _gridWidth);
            rowY = orthogonal ? orthogonalCornerY(_laidOut, static_cast<float>(row)) : 0.0f;
        }
        const uint32_t gid = _tiles[cell];
        V3F_C4B_T2F_Quad& quad = quads[index];
        // A tile the laid-out tileset does not hold (an accessor changed the tileset) stays empty.
        if (!drawsTile(gid, &tileset))
        {
            quad = V3F_C4B_T2F_Quad{};
            continue;
        }
        if ((gid & kTMXTileDiagonalFlag) != 0 || _reusedTile == nullptr)
        {
            writeQuad(first + index, cell, gid, _laidOut, tileset);
            continue;
        }
        if (!colourKnown)
        {
            colour = _reusedTile->getQuad().bl.colors;
            colourKnown = true;
        }
        TileLook& look = (*looks)[(gid ^ gid >> 28) % looks->size()];
        if (look.gid != gid)
            look = lookOf(gid, _laidOut, tileset);
        const Vec2 coordinate(static_cast<float>(cell - rowStart), static_cast<float>(row));
        const Vec2 corner =
            orthogonal ? Vec2(orthogonalCornerX(_laidOut, coordinate.x), rowY) : cellCorner(_laidOut, coordinate);
        placeQuad(look, corner, _useAutomaticVertexZ ? getVertexZForPos(_laidOut, coordinate) : z, colour, &quad);
    }
}

ssize_t TMXLayer::quadOfCell(int cell) const
{
    const int slot = _pages.slotOf(TMXTilePages::pageOf(cell));
    return slot < 0 ? -1 : static_cast<ssize_t>(slot) * TMXTilePages::kCells + _pages.tilesInPageBefore(cell);
}

void TMXLayer::shiftPageQuads(int cell, bool inserting)
{
    const int page = TMXTilePages::pageOf(cell);
    const int slot = _pages.slotOf(page);
    if (slot < 0)
        return;
    const ssize_t at = static_cast<ssize_t>(slot) * TMXTilePages::kCells + _pages.tilesInPageBefore(cell);
    const ssize_t end = static_cast<ssize_t>(slot) * TMXTilePages::kCells + _pages.tilesIn(page);
    TextureAtlas* atlas = getTextureAtlas();
    if (inserting)
        atlas->moveQuadsFromIndex(at, end - at, at + 1);
    else
    {
        atlas->moveQuadsFromIndex(at + 1, end - at - 1, at);
        atlas->fillWithEmptyQuadsFromIndex(end - 1, 1);
    }
    // Only a pinned page holds tile sprites, whose quads move with the others.
    if (!_pages.isPinned(page))
        return;
    const ssize_t pageEnd = static_cast<ssize_t>(slot + 1) * TMXTilePages::kCells;
    for (Sprite* sprite : _descendants)
    {
        const ssize_t index = sprite->getAtlasIndex();
        if (sprite->getTag() != cell && index >= at && index < pageEnd)
            sprite->setAtlasIndex(index + (inserting ? 1 : -1));
    }
}

void TMXLayer::writeQuad(ssize_t quad, int cell, uint32_t gid, const Layout& layout, const TMXTilesetInfo& tileset)
{
    // A turned tile is placed through the sprite's matrix, as is the first tile, which gives the
    // reused sprite the colour every tile shares.
    if ((gid & kTMXTileDiagonalFlag) != 0 || _reusedTile == nullptr)
    {
        Sprite* tile = reusedTileWithRect(tileRectInPoints(tileset, gid));
        setupTileSprite(tile, layout, coordinateOf(cell), gid);
        tile->setAtlasIndex(quad);
        tile->setDirty(true);
        tile->updateTransform();
        // Edits far apart in the atlas go up apart.
        getTextureAtlas()->markQuadsAsSpan(quad, 1);
        return;
    }
    const Vec2 coordinate = coordinateOf(cell);
    placeQuad(lookOf(gid, layout, tileset), cellCorner(layout, coordinate), getVertexZForPos(layout, coordinate),
              _reusedTile->getQuad().bl.colors, getTextureAtlas()->quadsToRewrite(quad, 1));
}

// What the reused sprite gives a tile that is not turned, wherever it lies: its size from its
// rectangle, and its texture coordinates from that rectangle in the texture's pixels (at the content
// scale factor of the layout), flipped as the flags say.
TMXLayer::TileLook TMXLayer::lookOf(uint32_t gid, const Layout& layout, const TMXTilesetInfo& tileset) const
{
    const Rect points = tileRectInPoints(tileset, gid);
    TileLook look;
    look.gid = gid;
    look.right = 0.0f + points.size.width;
    look.top = 0.0f + points.size.height;
    const Texture2D* texture = getTexture();
    const auto width = static_cast<float>(texture->getPixelsWide());
    const auto height = static_cast<float>(texture->getPixelsHigh());
    const float factor = layout.positionScale;
    const Rect pixels(points.origin.x * factor, points.origin.y * factor, points.size.width * factor,
                      points.size.height * factor);
    float u0 = pixels.origin.x / width;
    float u1 = (pixels.origin.x + pixels.size.width) / width;
    float v0 = pixels.origin.y / height;
    float v1 = (pixels.origin.y + pixels.size.height) / height;
    if ((gid & kTMXTileHorizontalFlag) != 0)
        std::swap(u0, u1);
    if ((gid & kTMXTileVerticalFlag) != 0)
        std::swap(v0, v1);
    look.bottomLeft = Tex2F(u0, v1);
    look.bottomRight = Tex2F(u1, v1);
    look.topLeft = Tex2F(u0, v0);
    look.topRight = Tex2F(u1, v0);
    return look;
}

// The reused sprite's quad of an unturned tile: corners from the cell's corner by the tile's size.
void TMXLayer::placeQuad(const TileLook& look, const Vec2& corner, float z, const Color4B& colour,
                         V3F_C4B_T2F_Quad* quad)
{
    quad->bl.vertices = Vec3(corner.x + 0.0f, corner.y + 0.0f, z);
    quad->br.vertices = Vec3(corner.x + look.right, corner.y + 0.0f, z);
    quad->tl.vertices = Vec3(corner.x + 0.0f, corner.y + look.top, z);
    quad->tr.vertices = Vec3(corner.x + look.right, corner.y + look.top, z);
    quad->bl.texCoords = look.bottomLeft;
    quad->br.texCoords = look.bottomRight;
    quad->tl.texCoords = look.topLeft;
    quad->tr.texCoords = look.topRight;
    // Each from the colour, not from the corner written before: the quad's lines may still be on their way.
    quad->bl.colors = colour;
    quad->br.colors = colour;
    quad->tl.colors = colour;
    quad->tr.colors = colour;
}

void TMXLayer::placeEditedQuad(int cell, uint32_t gid)
{
    const int page = TMXTilePages::pageOf(cell);
    // A page placed as laid out is written from the GIDs whenever it shows.
    const int slot = notePlacement(page) ? _pages.slotOf(page) : slotOfPage(page);
    if (slot >= 0)
        writeQuad(quadOfCell(cell), cell, gid, currentLayout(), *_tileSet);
}

void TMXLayer::emptyCell(int cell)
{
    _tiles[cell] = 0;
    if (!_pages.holdsTile(cell))
        return;
    // The later tiles of the page close up behind the quad.
    shiftPageQuads(cell, false);
    _pages.setHoldsTile(cell, false);
    cellsChangedIn(TMXTilePages::pageOf(cell));
}

void TMXLayer::cellsChangedIn(int page)
{
    // An empty page is left out of views without a slot; its first tile may lie in view.
    if (_pages.usedInPass(page) || _pages.tilesIn(page) <= 1)
        ++_cellsVersion;
}

int TMXLayer::cellOfQuad(ssize_t quad) const
{
    const int page = _pages.pageOfQuad(quad);
    return page < 0 ? -1 : _pages.cellOfTile(page, static_cast<int>(quad % TMXTilePages::kCells));
}

// ---- Edits ----

void TMXLayer::insertTileForGID(uint32_t gid, const Vec2& tileCoordinate)
{
    if (!drawsTile(gid, _tileSet))
        return;
    const int cell = cellIndexAt(tileCoordinate);
    const int page = TMXTilePages::pageOf(cell);
    _tiles[cell] = gid;
    if (!_pages.holdsTile(cell))
    {
        // The later tiles of the page move up for the quad.
        shiftPageQuads(cell, true);
        _pages.setHoldsTile(cell, true);
        cellsChangedIn(page);
    }
    // The view's bounds widen for a turned tile, wherever it lies.
    _turnedTiles = _turnedTiles || (gid & kTMXTileDiagonalFlag) != 0;
    placeEditedQuad(cell, gid);
}

void TMXLayer::updateTileForGID(uint32_t gid, const Vec2& tileCoordinate)
{
    const int cell = cellIndexAt(tileCoordinate);
    _tiles[cell] = gid;
    _turnedTiles = _turnedTiles || (gid & kTMXTileDiagonalFlag) != 0;
    placeEditedQuad(cell, gid);
}

Sprite* TMXLayer::getTileAt(const Vec2& tileCoordinate)
{
    if (!canHoldQuads())
        return nullptr;
    const int cell = cellIndexAt(tileCoordinate);
    if (cell < 0 || !_pages.holdsTile(cell))
        return nullptr;
    if (auto* existing = dynamic_cast<Sprite*>(getChildByTag(cell)))
        return existing;
    // A cell the atlas finds no room for has no quad to stand for.
    const int page = TMXTilePages::pageOf(cell);
    if (slotOfPage(page) < 0)
        return nullptr;
    Sprite* tile = Sprite::createWithTexture(getTexture(), tileRectInPoints(*_tileSet, _tiles[cell]));
    if (tile == nullptr)
        return nullptr;
    tile->setBatchNode(this);
    tile->setPosition(getPositionAt(tileCoordinate));
    tile->setPositionZ(getVertexZForPos(currentLayout(), tileCoordinate));
    tile->setAnchorPoint(Vec2::ZERO);
    tile->setOpacity(_opacity);
    // The sprite's order among the children is its tile's among the layer's tiles.
    addSpriteWithoutQuad(tile, _pages.tilesBefore(cell), cell);
    tile->setAtlasIndex(quadOfCell(cell));
    _pages.pin(page);
    ++_cellsVersion;
    return tile;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate)
{
    setTileGID(gid, tileCoordinate, static_cast<TMXTileFlags_>(0));
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags_ flags)
{
    if (!canHoldQuads())
        return;
    const int cell = cellIndexAt(tileCoordinate);
    if (cell < 0)
        return;
    const uint32_t onlyFlags = static_cast<uint32_t>(flags) & kTMXFlipedAll;
    TMXTileFlags_ currentFlags = static_cast<TMXTileFlags_>(0);
    const uint32_t current = getTileGIDAt(tileCoordinate, &currentFlags);
    if (current == gid && currentFlags == onlyFlags)
        return;
    const uint32_t combined = gid | onlyFlags;
    // Flag bits alone name no tile: the cell becomes empty.
    if ((gid & kTMXFlippedMask) == 0)
    {
        removeTileAt(tileCoordinate);
        return;
    }
    if (!tilesetHasTile(gid))
    {
        refuseForeignGid(gid);
        return;
    }
    // A cell of an earlier tileset has no tile of this layer's to change.
    if (!_pages.holdsTile(cell))
    {
        insertTileForGID(combined, tileCoordinate);
        return;
    }
    if (Sprite* sprite = tileSpriteAt(cell))
    {
        const Rect rect = tileRectInPoints(*_tileSet, gid);
        sprite->setTextureRect(rect, false, rect.size);
        if (onlyFlags != 0)
            setupTileSprite(sprite, currentLayout(), tileCoordinate, combined);
        _tiles[cell] = combined;
        return;
    }
    updateTileForGID(combined, tileCoordinate);
}

void TMXLayer::removeTileAt(const Vec2& tileCoordinate)
{
    if (!canHoldQuads())
        return;
    const int cell = cellIndexAt(tileCoordinate);
    if (cell < 0 || (_tiles[cell] & kTMXFlippedMask) == 0)
        return;
    if (Sprite* sprite = tileSpriteAt(cell))
    {
        removeTileSprite(sprite, true);
        return;
    }
    emptyCell(cell);
}

// ---- Children ----

void TMXLayer::addChild(Node* /*child*/)
{
    log("TMXLayer: children come from getTileAt; addChild adds nothing");
}

void TMXLayer::addChild(Node* /*child*/, int /*localZOrder*/)
{
    log("TMXLayer: children come from getTileAt; addChild adds nothing");
}

void TMXLayer::addChild(Node* /*child*/, int /*localZOrder*/, int /*tag*/)
{
    log("TMXLayer: children come from getTileAt; addChild adds nothing");
}

void TMXLayer::addChild(Node* /*child*/, int /*localZOrder*/, const std::string& /*name*/)
{
    log("TMXLayer: children come from getTileAt; addChild adds nothing");
}

bool TMXLayer::letsSpritesTakeChildren()
{
    log("TMXLayer: a tile sprite takes no children; the child is not added");
    return false;
}

bool TMXLayer::isTileSprite(const Sprite* sprite) const
{
    const int cell = sprite->getTag();
    return sprite->getBatchNode() == this && _tiles != nullptr && cell >= 0 &&
           static_cast<size_t>(TMXTilePages::pageOf(cell)) < _pages.pageCount() &&
           cell < _gridWidth * _gridHeight && _pages.holdsTile(cell) && quadOfCell(cell) == sprite->getAtlasIndex();
}

Sprite* TMXLayer::tileSpriteAt(int cell) const
{
    auto* sprite = dynamic_cast<Sprite*>(getChildByTag(cell));
    return sprite != nullptr && isTileSprite(sprite) ? sprite : nullptr;
}

void TMXLayer::removeTileSprite(Sprite* sprite, bool cleanup)
{
    const int cell = sprite->getTag();
    // The quad stays the cell's until the sprite stops writing it.
    detachSprite(sprite);
    emptyCell(cell);
    _pages.unpin(TMXTilePages::pageOf(cell));
    ++_cellsVersion;
    Node::removeChild(sprite, cleanup);
}

void TMXLayer::detachSprite(Sprite* sprite)
{
    const auto found = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (found != _descendants.end())
        _descendants.erase(found);
    if (sprite->getBatchNode() == this)
        sprite->setBatchNode(nullptr);
}

void TMXLayer::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr || child->getParent() != this)
        return;
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite != nullptr && isTileSprite(sprite))
    {
        removeTileSprite(sprite, cleanup);
        return;
    }
    // Not a tile: its quad, if it has one, belongs to a cell and stays.
    if (sprite != nullptr)
        detachSprite(sprite);
    Node::removeChild(child, cleanup);
}

void TMXLayer::reorderChild(Node* /*child*/, int /*localZOrder*/)
{
    log("TMXLayer: tile sprites keep their cells' order; reorderChild changes nothing");
}

void TMXLayer::sortAllChildren()
{
    // The tiles are drawn in cell order and the tile sprites sit at their cells' quads: renumbering
    // them as a batch of sprites would point them at other cells.
    _reorderChildDirty = false;
}

void TMXLayer::removeAllChildrenWithCleanup(bool cleanup)
{
    clearTileSprites(cleanup);
}

// ---- Drawing ----

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (getTextureAtlas() == nullptr)
        return;
    // A large map costs what the screen shows of it, not what it holds; the quads of the tiles that
    // show for the first time are written before the batch draws.
    const std::vector<QuadRun>& runs = runsInView(transform);
    SpriteBatchNode::draw(renderer, transform, flags);
    // Every run lies in the pages' slots, or is the whole atlas.
    const ssize_t end = canHoldQuads() ? static_cast<ssize_t>(_pages.slotCount()) * TMXTilePages::kCells
                                       : getTextureAtlas()->getTotalQuads();
    _batchCommand.drawOnlyInOrder(runs, end);
}

void TMXLayer::quadsInView(const Mat4& transform, std::vector<QuadRun>* runs)
{
    const std::vector<QuadRun>& found = runsInView(transform);
    runs->assign(found.begin(), found.end());
}

const std::vector<QuadRun>& TMXLayer::runsInView(const Mat4& transform)
{
    if (!canHoldQuads())
    {
        _wholeAtlas.clear();
        appendQuadRun(&_wholeAtlas, 0, getTextureAtlas() != nullptr ? getTextureAtlas()->getTotalQuads() : 0);
        return _wholeAtlas;
    }
    TMXVisibleCells view;
    const bool bounded =
        tilesLieOnAGrid() &&
        view.setView(Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) * transform);
    // A hexagonal map's odd columns sit half a tile lower: its even and odd columns are two lattices.
    const int lattices = bounded && _laidOut.orientation == TMXOrientationHex ? 2 : 1;
    TMXVisibleCells::Bands bands[2];
    for (int lattice = 0; bounded && lattice < lattices; ++lattice)
        bands[lattice] = view.bandsOf(latticeOf(lattice, lattices));
    // A view that stays where it was over cells that stay as they were shows the same runs: a still
    // frame reuses them.
    CellsInView& cached = _cellsInView;
    if (cached.version == _cellsVersion && cached.bounded == bounded &&
        (!bounded || (cached.lattices == lattices && cached.bands[0] == bands[0] &&
                      (lattices == 1 || cached.bands[1] == bands[1]))))
        return cached.runs;
    _spans.clear();
    if (bounded)
        addCellsInView(lattices, bands, &_spans);
    else
        _spans.push_back({0, _gridWidth * _gridHeight});
    addTileSpriteCells(&_spans);
    // A view moved by less than a tile shows the same cells: their pages keep the slots the last pass
    // gave them, and the runs stay.
    if (cached.version != _cellsVersion || cached.spans != _spans)
    {
        _pages.beginPass();
        cached.runs.clear();
        addQuadsOfCells(_spans, &cached.runs);
        fillAskedPages();
        cached.spans.swap(_spans);
    }
    cached.version = _cellsVersion;
    cached.bounded = bounded;
    cached.lattices = lattices;
    cached.bands[0] = bands[0];
    cached.bands[1] = bands[1];
    return cached.runs;
}

bool TMXLayer::tilesLieOnAGrid() const
{
    // Vertex z moves tiles off the layer's plane, where the view's outline no longer bounds them.
    const int orientation = _laidOut.orientation;
    return !_useAutomaticVertexZ && _vertexZvalue == 0 && !_quadsOffLayout && _gridWidth > 0 &&
           _gridHeight > 0 &&
           (orientation == TMXOrientationOrtho || orientation == TMXOrientationIso ||
            orientation == TMXOrientationHex);
}

TMXVisibleCells::Lattice TMXLayer::latticeOf(int firstColumn, int step) const
{
    const Vec2 origin = cellCorner(_laidOut, Vec2(static_cast<float>(firstColumn), 0.0f));
    const Vec2 nextColumn = cellCorner(_laidOut, Vec2(static_cast<float>(firstColumn + step), 0.0f));
    const Vec2 nextRow = cellCorner(_laidOut, Vec2(static_cast<float>(firstColumn), 1.0f));
    const Size& tile = _laidOut.tileExtent;
    const float side = std::max(tile.width, tile.height);
    return {origin, nextColumn - origin, nextRow - origin, _turnedTiles ? Size(side, side) : tile};
}

void TMXLayer::appendCells(std::vector<CellSpan>* spans, int first, int end)
{
    if (first >= end)
        return;
    if (!spans->empty() && spans->back().end == first)
        spans->back().end = end;
    else
        spans->push_back({first, end});
}

void TMXLayer::addCellsInView(int lattices, const TMXVisibleCells::Bands* bands, std::vector<CellSpan>* spans) const
{
    int columns[2] = {0, 0};
    int firstRow = _gridHeight;
    int lastRow = -1;
    for (int lattice = 0; lattice < lattices; ++lattice)
    {
        columns[lattice] = (_gridWidth - lattice + lattices - 1) / lattices;
        const auto [first, last] = TMXVisibleCells::rowsInView(bands[lattice], columns[lattice], _gridHeight);
        if (first <= last)
        {
            firstRow = std::min(firstRow, first);
            lastRow = std::max(lastRow, last);
        }
    }
    // Where every row shows the same columns they are worked out once.
    const bool shared[2] = {TMXVisibleCells::rowsShareColumns(bands[0]),
                            lattices == 2 && TMXVisibleCells::rowsShareColumns(bands[1])};
    std::pair<int, int> sharedColumns[2] = {{0, -1}, {0, -1}};
    bool sharedKnown[2] = {false, false};
    const auto columnsOf = [&](int lattice, int row)
    {
        const TMXVisibleCells::Bands& latticeBands = bands[lattice];
        if (!shared[lattice])
            return TMXVisibleCells::columnsInView(latticeBands, row, columns[lattice]);
        if (TMXVisibleCells::rowLeftOut(latticeBands, row))
            return std::pair<int, int>{0, -1};
        if (!sharedKnown[lattice])
        {
            sharedColumns[lattice] = TMXVisibleCells::columnsInView(latticeBands, row, columns[lattice]);
            sharedKnown[lattice] = true;
        }
        return sharedColumns[lattice];
    };
    if (lattices == 1 && shared[0])
    {
        // The rows a band of the row alone keeps are one stretch (its bounds move monotonically with
        // the row): only those at its ends may be left out.
        while (firstRow <= lastRow && TMXVisibleCells::rowLeftOut(bands[0], firstRow))
            ++firstRow;
        while (lastRow >= firstRow && TMXVisibleCells::rowLeftOut(bands[0], lastRow))
            --lastRow;
        const auto inView = firstRow <= lastRow ? TMXVisibleCells::columnsInView(bands[0], firstRow, columns[0])
                                                : std::pair<int, int>{0, -1};
        for (int row = firstRow; row <= lastRow; ++row)
            appendCells(spans, row * _gridWidth + inView.first, row * _gridWidth + inView.second + 1);
        return;
    }
    for (int row = firstRow; row <= lastRow; ++row)
    {
        const auto inView = columnsOf(0, row);
        if (lattices == 2)
        {
            addStaggeredRow(row, inView, columnsOf(1, row), spans);
            continue;
        }
        const int rowStart = row * _gridWidth;
        appendCells(spans, rowStart + inView.first, rowStart + inView.second + 1);
    }
}

void TMXLayer::addStaggeredRow(int row, std::pair<int, int> evenInView, std::pair<int, int> oddInView,
                               std::vector<CellSpan>* spans) const
{
    const bool anyEven = evenInView.first <= evenInView.second;
    const bool anyOdd = oddInView.first <= oddInView.second;
    if (!anyEven && !anyOdd)
        return;
    const int firstColumn =
        std::min(anyEven ? 2 * evenInView.first : _gridWidth, anyOdd ? 2 * oddInView.first + 1 : _gridWidth);
    const int lastColumn = std::max(anyEven ? 2 * evenInView.second : -1, anyOdd ? 2 * oddInView.second + 1 : -1);
    const int rowStart = row * _gridWidth;
    for (int column = firstColumn; column <= lastColumn; ++column)
    {
        const std::pair<int, int>& inView = column % 2 == 0 ? evenInView : oddInView;
        if (column / 2 >= inView.first && column / 2 <= inView.second)
            appendCells(spans, rowStart + column, rowStart + column + 1);
    }
}

// A tile sprite may have been moved anywhere: its quad is drawn wherever its cell lies, in cell order.
void TMXLayer::addTileSpriteCells(std::vector<CellSpan>* spans)
{
    _spriteCells.clear();
    for (const Sprite* sprite : _descendants)
    {
        if (isTileSprite(sprite))
            _spriteCells.push_back(sprite->getTag());
    }
    if (_spriteCells.empty())
        return;
    std::sort(_spriteCells.begin(), _spriteCells.end());
    _joinedSpans.clear();
    auto cell = _spriteCells.begin();
    for (const CellSpan& span : *spans)
    {
        for (; cell != _spriteCells.end() && *cell < span.first; ++cell)
            appendCells(&_joinedSpans, *cell, *cell + 1);
        appendCells(&_joinedSpans, span.first, span.end);
        while (cell != _spriteCells.end() && *cell < span.end)
            ++cell;
    }
    for (; cell != _spriteCells.end(); ++cell)
        appendCells(&_joinedSpans, *cell, *cell + 1);
    spans->swap(_joinedSpans);
}

void TMXLayer::addQuadsOfCells(const std::vector<CellSpan>& spans, std::vector<QuadRun>* runs)
{
    for (const CellSpan& span : spans)
    {
        int cell = span.first;
        while (cell < span.end)
        {
            const int page = TMXTilePages::pageOf(cell);
            const int firstCell = TMXTilePages::firstCellOf(page);
            const int end = std::min(span.end, firstCell + TMXTilePages::kCells);
            // The page's tiles lie in cell order: the cells' quads are one run.
            const bool anyTile = _pages.tilesOf(page) != 0;
            int slot = anyTile ? _pages.keptSlot(page) : -1;
            if (anyTile && slot < 0)
            {
                // Written once the walk is done, their GIDs and quads on their way meanwhile.
                const TMXTilePages::Slot found = givenSlot(page);
                slot = found.slot;
                if (found.fresh)
                    askForPage(page, slot);
            }
            if (slot >= 0)
            {
                const TMXTilePages::TileRange tiles = _pages.tileRange(cell, end);
                const ssize_t first = static_cast<ssize_t>(slot) * TMXTilePages::kCells + tiles.before;
                appendQuadRunInOrder(runs, first, first + tiles.count);
            }
            cell = end;
        }
    }
}

std::string TMXLayer::getDescription() const
{
    return StringUtils::format("<TMXLayer | tag = %d, size = %d,%d>", _tag, truncateToInt(_mapTileSize.width),
                               truncateToInt(_mapTileSize.height));
}

} // namespace tesmo
