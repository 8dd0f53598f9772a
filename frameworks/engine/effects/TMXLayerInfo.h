#pragma once

#include "core/Ref.h"
#include "core/Value.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

#include <cstdint>
#include <string>

namespace tesmo
{

// One tile layer as read from a TMX map. The GID array (malloc'ed, layer width × layer height
// entries in row order, row 0 at the top) is freed here while the info still owns it; a layer
// node built from the info takes it over.
class TMXLayerInfo : public Ref
{
public:
    TMXLayerInfo() = default;
    ~TMXLayerInfo() override;

    TMXLayerInfo(const TMXLayerInfo&) = delete;
    TMXLayerInfo& operator=(const TMXLayerInfo&) = delete;

    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(ValueMap properties) { _properties = std::move(properties); }

    // Replaces the GID array (freeing an owned one) and owns the new one.
    void replaceTiles(uint32_t* tiles);

    // Layers above this many cells are read without cells.
    static constexpr double kMaxCells = 1048576.0;
    // A layer size in whole cells: fractions dropped, negative or non-finite sizes 0. False, with
    // both 0, for a layer above kMaxCells.
    static bool cellGrid(const Size& layerSize, int* width, int* height);
    // A size as files give it: fractions dropped, negative or non-finite values 0.
    static float wholeCells(float value);

    ValueMap _properties;
    std::string _name;
    Size _layerSize;
    uint32_t* _tiles = nullptr;
    bool _visible = true;
    unsigned char _opacity = 255;
    bool _ownTiles = true;
    Vec2 _offset;
};

} // namespace tesmo
