/*
 * Keeps the ownership of a layer's GID array and turns layer sizes into grids of whole cells.
 */
#include "effects/TMXLayerInfo.h"

#include <cmath>
#include <cstdlib>

namespace tesmo
{

TMXLayerInfo::~TMXLayerInfo()
{
    if (_ownTiles)
        std::free(_tiles);
}

void TMXLayerInfo::replaceTiles(uint32_t* tiles)
{
    // Handing in the array already held must not free it.
    if (_ownTiles && _tiles != tiles)
        std::free(_tiles);
    _tiles = tiles;
    _ownTiles = true;
}

float TMXLayerInfo::wholeCells(float value)
{
    return std::isfinite(value) && value > 0.0f ? std::trunc(value) : 0.0f;
}

bool TMXLayerInfo::cellGrid(const Size& layerSize, int* width, int* height)
{
    // As doubles, two huge sides multiply without overflow before the product is compared with the
    // limit.
    const double columns = wholeCells(layerSize.width);
    const double rows = wholeCells(layerSize.height);
    if (columns * rows > kMaxCells)
    {
        *width = 0;
        *height = 0;
        return false;
    }
    // Each side is at most kMaxCells here unless the other is 0.
    *width = rows == 0.0 ? 0 : static_cast<int>(columns);
    *height = columns == 0.0 ? 0 : static_cast<int>(rows);
    return true;
}

} // namespace tesmo
