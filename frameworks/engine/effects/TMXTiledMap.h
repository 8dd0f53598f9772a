#pragma once

#include "core/Node.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "core/math/Size.h"
#include "effects/TMXObjectGroup.h"

#include <string>

namespace tesmo
{

class TMXLayer;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

// Shows a TMX map: one TMXLayer child per visible layer (z order and tag are its index among the
// visible layers), with the map's object groups and properties kept for lookups.
class TMXTiledMap : public Node
{
public:
    // Null when the map cannot be read.
    static TMXTiledMap* create(const std::string& tmxFile);
    // Tileset images resolve against resourcePath; null for empty or unreadable text.
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    // The first layer child of that name; null when none.
    TMXLayer* getLayer(const std::string& layerName) const;
    // The first group of that name; null when none.
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    // A null value when missing.
    Value getProperty(const std::string& propertyName) const;
    // The tile's properties (a map), or a null value when the GID has no tile element.
    Value getPropertiesForGID(int gid) const;

    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& mapSize) { _mapSize = mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& tileSize) { _tileSize = tileSize; }
    int getMapOrientation() const { return _mapOrientation; }
    void setMapOrientation(int orientation) { _mapOrientation = orientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

    std::string getDescription() const override;

    TMXTiledMap(const TMXTiledMap&) = delete;
    TMXTiledMap& operator=(const TMXTiledMap&) = delete;

protected:
    TMXTiledMap() = default;
    ~TMXTiledMap() override = default;

private:
    void buildWithMapInfo(TMXMapInfo* mapInfo);
    TMXLayer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // The tileset of the highest first GID that one of the layer's cells reaches; null when none.
    static TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = 0;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
};

} // namespace tesmo
