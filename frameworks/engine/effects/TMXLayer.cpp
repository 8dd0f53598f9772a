#include "effects/TMXLayer.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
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
#include <cmath>
#include <cstdlib>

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
    // The atlas starts with room for the filled cells only (an empty layer costs next to nothing).
    const ssize_t filled = filledCells(layerInfo->_ownTiles ? layerInfo->_tiles : nullptr);
    const ssize_t capacity = std::clamp<ssize_t>(filled, 1, TextureAtlas::kMaxCapacity);
    Texture2D* texture = tilesetTexture(tilesetInfo, *mapInfo);
    if (!SpriteBatchNode::initWithTexture(texture, capacity))
        return false;
    _initialised = true;

    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // The layer owns the GIDs from now on; a later layer of the same info gets none.
    _tiles = layerInfo->_ownTiles ? layerInfo->_tiles : nullptr;
    layerInfo->_tiles = nullptr;
    layerInfo->_ownTiles = false;
    _opacity = layerInfo->_opacity;
    _properties = layerInfo->getProperties();
    _contentScaleFactor = Director::getInstance()->getContentScaleFactor();
    setTileSet(tilesetInfo);
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();
    const Vec2 offset = calculateLayerOffset(layerInfo->_offset);
    setPosition(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor);
    _atlasIndexArray.reserve(static_cast<size_t>(capacity));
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

ssize_t TMXLayer::filledCells(const uint32_t* tiles) const
{
    if (tiles == nullptr)
        return 0;
    const size_t cells = static_cast<size_t>(_gridWidth) * static_cast<size_t>(_gridHeight);
    return std::count_if(tiles, tiles + cells, [](uint32_t gid) { return (gid & kTMXFlippedMask) != 0; });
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
    _atlasIndexArray.clear();
    _turnedTiles = false;
    _laidOut = currentLayout();
    _quadsOffLayout = false;
    ++_cellsVersion;
    if (!canHoldQuads())
        return;
    Texture2D* texture = getTexture();
    _tileSet->_imageSize = texture->getContentSizeInPixels();
    texture->setAliasTexParameters();
    parseInternalProperties();
    for (int y = 0; y < _gridHeight; ++y)
    {
        for (int x = 0; x < _gridWidth; ++x)
        {
            const uint32_t gid = _tiles[x + y * _gridWidth];
            if (gid != 0)
                appendTileForGID(gid, Vec2(static_cast<float>(x), static_cast<float>(y)));
        }
    }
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
    _atlasIndexArray.clear();
    _atlasIndexArray.shrink_to_fit();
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

ssize_t TMXLayer::atlasIndexOfCell(int cell) const
{
    const auto found = std::lower_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), cell);
    if (found == _atlasIndexArray.end() || *found != cell)
        return -1;
    return found - _atlasIndexArray.begin();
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
        position = Vec2(x * width, (layerSize.height - y - 1) * height);
        break;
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

void TMXLayer::noteQuadPlacement()
{
    if (!_quadsOffLayout && !(currentLayout() == _laidOut))
        _quadsOffLayout = true;
}

float TMXLayer::getVertexZForPos(const Vec2& tileCoordinate) const
{
    if (!_useAutomaticVertexZ)
        return static_cast<float>(_vertexZvalue);
    const double x = tileCoordinate.x;
    const double y = tileCoordinate.y;
    switch (_layerOrientation)
    {
    case TMXOrientationIso:
    {
        const double depth = std::trunc(static_cast<double>(_layerSize.width) + _layerSize.height);
        return static_cast<float>(truncateToInt(-(depth - (x + y))));
    }
    case TMXOrientationOrtho:
        return static_cast<float>(-static_cast<double>(truncateToInt(_layerSize.height - y)));
    default:
        return 0.0f;
    }
}

Value TMXLayer::getProperty(const std::string& propertyName) const
{
    const auto found = _properties.find(propertyName);
    return found != _properties.end() ? found->second : Value();
}

Rect TMXLayer::tileRectInPoints(uint32_t gid) const
{
    const Rect pixels = _tileSet->getRectForGID(gid);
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

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, uint32_t gid)
{
    const Vec2 position = getPositionAt(tileCoordinate);
    sprite->setPosition(position);
    sprite->setPositionZ(getVertexZForPos(tileCoordinate));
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

bool TMXLayer::roomForQuad()
{
    TextureAtlas* atlas = getTextureAtlas();
    if (atlas == nullptr)
        return false;
    if (atlas->getTotalQuads() < atlas->getCapacity() || increaseAtlasCapacity())
        return true;
    if (!_atlasFullLogged)
    {
        log("TMXLayer: the layer \"%s\" finds no room for more than %ld tiles; the others keep their GIDs "
            "without a quad",
            _layerName.c_str(), static_cast<long>(atlas->getCapacity()));
        _atlasFullLogged = true;
    }
    return false;
}

void TMXLayer::appendTileForGID(uint32_t gid, const Vec2& tileCoordinate)
{
    if (gid == 0 || (gid & kTMXFlippedMask) < _tileSet->_firstGid || !roomForQuad())
        return;
    const int cell = cellIndexAt(tileCoordinate);
    Sprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, tileCoordinate, gid);
    const auto index = static_cast<ssize_t>(_atlasIndexArray.size());
    insertQuadFromSprite(tile, index);
    _atlasIndexArray.push_back(cell);
    ++_cellsVersion;
}

void TMXLayer::insertTileForGID(uint32_t gid, const Vec2& tileCoordinate)
{
    if (gid == 0 || (gid & kTMXFlippedMask) < _tileSet->_firstGid || !roomForQuad())
        return;
    const int cell = cellIndexAt(tileCoordinate);
    noteQuadPlacement();
    Sprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, tileCoordinate, gid);
    const auto later = std::upper_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), cell);
    const ssize_t index = later - _atlasIndexArray.begin();
    // Tile sprites at or after the new quad move up with their quads.
    shiftTileSprites(index, 1);
    insertQuadFromSprite(tile, index);
    _atlasIndexArray.insert(later, cell);
    ++_cellsVersion;
    _tiles[cell] = gid;
}

void TMXLayer::updateTileForGID(uint32_t gid, const Vec2& tileCoordinate)
{
    const int cell = cellIndexAt(tileCoordinate);
    const ssize_t index = atlasIndexOfCell(cell);
    if (index < 0)
        return;
    noteQuadPlacement();
    Sprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, tileCoordinate, gid);
    tile->setAtlasIndex(index);
    tile->setDirty(true);
    tile->updateTransform();
    _tiles[cell] = gid;
}

void TMXLayer::shiftTileSprites(ssize_t fromIndex, ssize_t by)
{
    for (Sprite* sprite : _descendants)
    {
        if (sprite->getAtlasIndex() >= fromIndex)
            sprite->setAtlasIndex(sprite->getAtlasIndex() + by);
    }
}

Sprite* TMXLayer::getTileAt(const Vec2& tileCoordinate)
{
    if (!canHoldQuads())
        return nullptr;
    const int cell = cellIndexAt(tileCoordinate);
    if (cell < 0 || (_tiles[cell] & kTMXFlippedMask) == 0)
        return nullptr;
    // A cell past the atlas's room has no quad to stand for.
    const ssize_t index = atlasIndexOfCell(cell);
    if (index < 0)
        return nullptr;
    if (auto* existing = dynamic_cast<Sprite*>(getChildByTag(cell)))
        return existing;
    Sprite* tile = Sprite::createWithTexture(getTexture(), tileRectInPoints(_tiles[cell]));
    if (tile == nullptr)
        return nullptr;
    tile->setBatchNode(this);
    tile->setPosition(getPositionAt(tileCoordinate));
    tile->setPositionZ(getVertexZForPos(tileCoordinate));
    tile->setAnchorPoint(Vec2::ZERO);
    tile->setOpacity(_opacity);
    addSpriteWithoutQuad(tile, static_cast<int>(index), cell);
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
    // A cell whose tile found no room in the atlas has no quad to change.
    if (current != 0 && atlasIndexOfCell(cell) < 0)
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
    if (current == 0)
    {
        insertTileForGID(combined, tileCoordinate);
        return;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(cell)))
    {
        const Rect rect = tileRectInPoints(gid);
        sprite->setTextureRect(rect, false, rect.size);
        if (onlyFlags != 0)
            setupTileSprite(sprite, tileCoordinate, combined);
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
    const ssize_t index = atlasIndexOfCell(cell);
    if (index < 0)
        return;
    _tiles[cell] = 0;
    _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
    ++_cellsVersion;
    if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(cell)))
    {
        SpriteBatchNode::removeChild(sprite, true);
        return;
    }
    getTextureAtlas()->removeQuadAtIndex(index);
    shiftTileSprites(index, -1);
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
    const ssize_t index = sprite->getAtlasIndex();
    return sprite->getBatchNode() == this && index >= 0 &&
           index < static_cast<ssize_t>(_atlasIndexArray.size()) &&
           _atlasIndexArray[static_cast<size_t>(index)] == sprite->getTag();
}

void TMXLayer::removeTileSprite(Sprite* sprite, bool cleanup)
{
    const ssize_t index = sprite->getAtlasIndex();
    const int cell = _atlasIndexArray[static_cast<size_t>(index)];
    if (_tiles != nullptr && cell >= 0 && cell < _gridWidth * _gridHeight)
        _tiles[cell] = 0;
    _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
    ++_cellsVersion;
    SpriteBatchNode::removeChild(sprite, cleanup);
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
    {
        const auto found = std::find(_descendants.begin(), _descendants.end(), sprite);
        if (found != _descendants.end())
            _descendants.erase(found);
        if (sprite->getBatchNode() == this)
            sprite->setBatchNode(nullptr);
    }
    Node::removeChild(child, cleanup);
}

void TMXLayer::reorderChild(Node* /*child*/, int /*localZOrder*/)
{
    log("TMXLayer: tile sprites keep their cells' order; reorderChild changes nothing");
}

void TMXLayer::sortAllChildren()
{
    // The atlas holds every cell in cell order and the tile sprites already sit at their cells'
    // quads: renumbering them as a batch of sprites would point them at other cells.
    _reorderChildDirty = false;
}

void TMXLayer::removeAllChildrenWithCleanup(bool cleanup)
{
    clearTileSprites(cleanup);
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (getTextureAtlas() == nullptr)
        return;
    SpriteBatchNode::draw(renderer, transform, flags);
    // A large map costs what the screen shows of it, not what it holds.
    quadsInView(transform, &_runsInView);
    _batchCommand.drawOnly(_runsInView);
}

void TMXLayer::quadsInView(const Mat4& transform, std::vector<QuadRun>* runs) const
{
    runs->clear();
    const ssize_t total = getTextureAtlas() != nullptr ? getTextureAtlas()->getTotalQuads() : 0;
    TMXVisibleCells view;
    if (!canHoldQuads() || !tilesLieOnAGrid() ||
        !view.setView(Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) * transform))
    {
        appendQuadRun(runs, 0, total);
        return;
    }
    addCellsInView(view, runs);
    addTileSpriteQuads(runs);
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

// The quads lie in cell order, row after row, so the cells in view make ascending runs.
void TMXLayer::addCellsInView(const TMXVisibleCells& view, std::vector<QuadRun>* runs) const
{
    // A hexagonal map's odd columns sit half a tile lower: its even and odd columns are two lattices.
    const int lattices = _laidOut.orientation == TMXOrientationHex ? 2 : 1;
    TMXVisibleCells::Bands bands[2];
    int columns[2] = {0, 0};
    int firstRow = _gridHeight;
    int lastRow = -1;
    for (int lattice = 0; lattice < lattices; ++lattice)
        bands[lattice] = view.bandsOf(latticeOf(lattice, lattices));
    // A view that stays where it was over cells that stay as they were shows the same runs: a still
    // frame reuses them.
    CellsInView& cached = _cellsInView;
    if (cached.version == _cellsVersion && cached.lattices == lattices && cached.bands[0] == bands[0] &&
        (lattices == 1 || cached.bands[1] == bands[1]))
    {
        runs->insert(runs->end(), cached.runs.begin(), cached.runs.end());
        return;
    }
    const size_t firstNew = runs->size();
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
    for (int row = firstRow; row <= lastRow; ++row)
    {
        const auto inView = TMXVisibleCells::columnsInView(bands[0], row, columns[0]);
        if (lattices == 2)
        {
            addStaggeredRow(row, inView, TMXVisibleCells::columnsInView(bands[1], row, columns[1]), runs);
            continue;
        }
        if (inView.first > inView.second)
            continue;
        const int rowStart = row * _gridWidth;
        appendQuadRun(runs, firstQuadFromCell(rowStart + inView.first), firstQuadFromCell(rowStart + inView.second + 1));
    }
    cached.version = _cellsVersion;
    cached.lattices = lattices;
    cached.bands[0] = bands[0];
    cached.bands[1] = bands[1];
    cached.runs.assign(runs->begin() + static_cast<std::ptrdiff_t>(firstNew), runs->end());
}

void TMXLayer::addStaggeredRow(int row, std::pair<int, int> evenInView, std::pair<int, int> oddInView,
                               std::vector<QuadRun>* runs) const
{
    const bool anyEven = evenInView.first <= evenInView.second;
    const bool anyOdd = oddInView.first <= oddInView.second;
    if (!anyEven && !anyOdd)
        return;
    const int firstColumn = std::min(anyEven ? 2 * evenInView.first : _gridWidth, anyOdd ? 2 * oddInView.first + 1 : _gridWidth);
    const int lastColumn = std::max(anyEven ? 2 * evenInView.second : -1, anyOdd ? 2 * oddInView.second + 1 : -1);
    const int rowStart = row * _gridWidth;
    const ssize_t end = firstQuadFromCell(rowStart + lastColumn + 1);
    for (ssize_t quad = firstQuadFromCell(rowStart + firstColumn); quad < end; ++quad)
    {
        const int column = _atlasIndexArray[static_cast<size_t>(quad)] - rowStart;
        const std::pair<int, int>& inView = column % 2 == 0 ? evenInView : oddInView;
        if (column / 2 >= inView.first && column / 2 <= inView.second)
            appendQuadRun(runs, quad, quad + 1);
    }
}

// A tile sprite may have been moved anywhere: its quad is drawn wherever its cell lies.
void TMXLayer::addTileSpriteQuads(std::vector<QuadRun>* runs) const
{
    const ssize_t total = getTextureAtlas()->getTotalQuads();
    for (const Sprite* sprite : _descendants)
    {
        const ssize_t index = sprite->getAtlasIndex();
        if (index >= 0 && index < total)
            addQuadToRuns(runs, index);
    }
}

// The cells of the quads are distinct and ascending from 0 or more, so quad i holds cell i or a later
// one: the answer lies at or before the cell, and is the cell itself where no cell before it is empty.
ssize_t TMXLayer::firstQuadFromCell(int cell) const
{
    const auto quads = static_cast<ssize_t>(_atlasIndexArray.size());
    if (cell <= 0)
        return 0;
    if (cell < quads && _atlasIndexArray[static_cast<size_t>(cell)] == cell)
        return cell;
    const auto last = _atlasIndexArray.begin() + std::min<ssize_t>(cell, quads);
    return std::lower_bound(_atlasIndexArray.begin(), last, cell) - _atlasIndexArray.begin();
}

std::string TMXLayer::getDescription() const
{
    return StringUtils::format("<TMXLayer | tag = %d, size = %d,%d>", _tag, truncateToInt(_mapTileSize.width),
                               truncateToInt(_mapTileSize.height));
}

} // namespace tesmo
