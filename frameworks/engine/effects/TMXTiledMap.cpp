/*
 * Turns a parsed TMX map into a node with layer children. Both create functions load a TMXMapInfo,
 * from a file or from text, and pass it to buildWithMapInfo, which copies the map's data and adds
 * a child for each visible layer that could be made. A layer gets a single tileset, picked by the
 * highest tile number among its cells. The lookups then search the children, the object groups and
 * the property maps, so they find nothing before an init has succeeded.
 */
#include "effects/TMXTiledMap.h"

#include "core/StringUtils.h"
#include "effects/TMXLayer.h"
#include "effects/TMXLayerInfo.h"
#include "effects/TMXMapInfo.h"
#include "effects/TMXTilesetInfo.h"

#include <algorithm>

namespace tesmo
{

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    // The new map starts with one reference: a failed load gives it up at once, a good one leaves
    // it to the autorelease pool. A caller that keeps the map must retain it.
    auto* map = new TMXTiledMap();
    if (!map->initWithTMXFile(tmxFile))
    {
        map->release();
        return nullptr;
    }
    map->autorelease();
    return map;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    auto* map = new TMXTiledMap();
    if (!map->initWithXML(tmxString, resourcePath))
    {
        map->release();
        return nullptr;
    }
    map->autorelease();
    return map;
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile)
{
    // Building only ever grows the content size, so it has to start from zero.
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (mapInfo == nullptr)
        return false;
    buildWithMapInfo(mapInfo);
    return true;
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::createWithXML(tmxString, resourcePath);
    if (mapInfo == nullptr)
        return false;
    buildWithMapInfo(mapInfo);
    return true;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo)
{
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();
    int index = 0;
    const Vector<TMXLayerInfo*>& layers = mapInfo->getLayers();
    // Layers past the map's bound hold no cells: they would only cost nodes.
    const size_t drawnLayers = std::min(layers.size(), TMXMapInfo::kMaxLayers);
    for (size_t i = 0; i < drawnLayers; ++i)
    {
        TMXLayerInfo* layerInfo = layers.at(i);
        // Skipped layers take no index: with the second of three layers hidden, the others get
        // tags 0 and 1, so a tag is not the layer's place in the map.
        if (!layerInfo->_visible)
            continue;
        TMXLayer* layer = parseLayer(layerInfo, mapInfo);
        if (layer == nullptr)
            continue;
        addChild(layer, index, index);
        const Size& layerSize = layer->getContentSize();
        const Size& current = getContentSize();
        // Width and height grow separately: layers of 320 x 200 and 100 x 400 give 320 x 400.
        setContentSize(
            Size(std::max(current.width, layerSize.width), std::max(current.height, layerSize.height)));
        ++index;
    }
}

TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    // The tileset may be null here, as for a layer without tiles. A null layer goes back to
    // buildWithMapInfo, which leaves it out.
    TMXLayer* layer = TMXLayer::create(tileset, layerInfo, mapInfo);
    if (layer == nullptr)
        return nullptr;
    layer->setupTiles();
    return layer;
}

TMXTilesetInfo* TMXTiledMap::tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    int width = 0;
    int height = 0;
    TMXLayerInfo::cellGrid(layerInfo->_layerSize, &width, &height);
    const uint32_t* tiles = layerInfo->_tiles;
    if (tiles == nullptr)
        return nullptr;
    // The last tileset that some tile reaches is the one whose first GID the highest tile reaches:
    // one pass over the cells, whatever the number of tilesets.
    bool anyTile = false;
    uint32_t highest = 0;
    // Widened before multiplying, so that a large grid does not overflow int.
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t cell = 0; cell < cells; ++cell)
    {
        if (tiles[cell] == 0)
            continue;
        anyTile = true;
        // The flip bits are masked off first, or a flipped tile 5, stored as 0x80000005, would
        // outrank every plain tile number.
        highest = std::max(highest, tiles[cell] & kTMXFlippedMask);
    }
    if (!anyTile)
        return nullptr;
    const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    // Walking backwards finds the right tileset as long as they are in rising order of first GID.
    // With first GIDs 1, 101 and 201, a highest tile of 150 fails 201 and takes 101. Tiles of
    // lower tilesets in the same layer do not change the choice.
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it)
    {
        if (highest >= (*it)->_firstGid)
            return *it;
    }
    return nullptr;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const
{
    for (Node* child : getChildren())
    {
        // Children need not be layers, as other nodes can be added to the map; the cast passes
        // those by.
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer != nullptr && layer->getLayerName() == layerName)
            return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const
{
    for (TMXObjectGroup* group : _objectGroups)
    {
        if (group != nullptr && group->getGroupName() == groupName)
            return group;
    }
    return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const
{
    const auto found = _properties.find(propertyName);
    return found != _properties.end() ? found->second : Value();
}

Value TMXTiledMap::getPropertiesForGID(int gid) const
{
    // The GID is looked up as given, with no flip bits masked off, so it should be the plain tile
    // number.
    const auto found = _tileProperties.find(gid);
    return found != _tileProperties.end() ? found->second : Value();
}

std::string TMXTiledMap::getDescription() const
{
    return StringUtils::format("<TMXTiledMap | Tag = %d, Layers = %d", _tag,
                               static_cast<int>(getChildrenCount()));
}

} // namespace tesmo
