#pragma once

#include "core/math/Vec3.h"

namespace tesmo
{

// One tile of a tiled grid: its corners in the order the tile arrays hold them.
struct Quad3
{
    Vec3 bl;
    Vec3 br;
    Vec3 tl;
    Vec3 tr;
};

} // namespace tesmo
