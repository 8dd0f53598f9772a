#include "effects/TMXTilesetInfo.h"

#include <cmath>

namespace tesmo
{

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const
{
    const uint32_t index = (gid & kTMXFlippedMask) - _firstGid;
    const float stepX = _tileSize.width + static_cast<float>(_spacing);
    const float stepY = _tileSize.height + static_cast<float>(_spacing);
    const float perRowExact =
        (_imageSize.width - 2.0f * static_cast<float>(_margin) + static_cast<float>(_spacing)) / stepX;
    // A zero tile width, or an image narrower than one tile, still cuts one tile per row.
    uint32_t perRow = 1;
    if (std::isfinite(perRowExact) && perRowExact >= 1.0f)
        perRow = perRowExact >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(perRowExact);
    const auto column = static_cast<float>(index % perRow);
    const auto row = static_cast<float>(index / perRow);
    return Rect(column * stepX + static_cast<float>(_margin), row * stepY + static_cast<float>(_margin),
                _tileSize.width, _tileSize.height);
}

} // namespace tesmo
