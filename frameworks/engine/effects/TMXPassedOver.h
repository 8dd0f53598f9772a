#pragma once

#include "core/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmo
{

// What a map asks for that its reader does not read, gathered while the map is read: the features
// of the editor's format it passes over, told from their start tags and cells, and lines of their
// own naming what else is not drawn as the map asks. The map's reader names them all at once.
class TMXPassedOver
{
public:
    enum Feature : unsigned
    {
        kBackgroundColour = 1u << 0,
        kImageLayers = 1u << 1,
        kParallax = 1u << 2,
        kTints = 1u << 3,
        kLayerOffsets = 1u << 4,
        kGroupLooks = 1u << 5,
        kTileOffsets = 1u << 6,
        kTileShapes = 1u << 7,
        kTurnedTiles = 1u << 8,
        kAnimations = 1u << 9,
        kTemplates = 1u << 10,
        kEllipses = 1u << 11,
        kPoints = 1u << 12,
        kTexts = 1u << 13,
        kRotatedObjects = 1u << 14,
        kClassMembers = 1u << 15,
    };

    // A feature its reader found where it reads.
    void note(Feature feature);
    // The features the start tag asks for, from its name and attributes.
    void noteElement(const std::string& element, const ValueMap& attributes);
    // Tiles turned by 120 degrees, which the editor saves in hexagonal maps.
    void noteCells(const uint32_t* cells, size_t count);
    // A line of its own: a tileset, an orientation or a stagger not drawn as the map asks.
    void addLine(std::string line);

    bool empty() const { return _features == 0 && _lines.empty(); }
    // The lines, then one naming the features passed over; what was gathered is cleared.
    void log(const std::string& mapName);
    void clear();

private:
    // Parallax, tint and offset, of any kind of layer.
    void noteLayerLooks(const ValueMap& attributes);
    void noteGroupLooks(const ValueMap& attributes);
    void noteObject(const ValueMap& attributes);

    unsigned _features = 0;
    std::vector<std::string> _lines;
};

} // namespace tesmo
