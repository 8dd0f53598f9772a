#pragma once

#include "core/Ref.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"

#include <cstdint>
#include <string>

namespace tesmo
{

// The top three bits of a GID flip its tile, and the fourth turns a hexagonal map's tile by 120
// degrees (kept, not drawn); the other 28 bits are the tile number.
enum TMXTileFlags_ : uint32_t
{
    kTMXTileHorizontalFlag = 0x80000000u,
    kTMXTileVerticalFlag = 0x40000000u,
    kTMXTileDiagonalFlag = 0x20000000u,
    kTMXTileRotatedHexagonal120Flag = 0x10000000u,
    kTMXFlipedAll =
        kTMXTileHorizontalFlag | kTMXTileVerticalFlag | kTMXTileDiagonalFlag | kTMXTileRotatedHexagonal120Flag,
    kTMXFlippedMask = ~kTMXFlipedAll,
};

// One tileset of a TMX map: the tiles from its first GID upwards, cut from one image.
class TMXTilesetInfo : public Ref
{
public:
    TMXTilesetInfo() = default;

    // The tile's rectangle in the image, in pixels, y down.
    Rect getRectForGID(uint32_t gid) const;

    std::string _name;
    uint32_t _firstGid = 0;
    Size _tileSize;
    int _spacing = 0;
    int _margin = 0;
    std::string _sourceImage;
    // The image element's source was empty; the source image is then the folder that names.
    bool _imageNameEmpty = false;
    // Pixels; set by the layer that loads the image.
    Size _imageSize;
};

} // namespace tesmo
