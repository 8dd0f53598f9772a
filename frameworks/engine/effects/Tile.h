#pragma once

#include "core/math/Size.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// One shuffled tile: its grid position, then its current offset in cells; its own position;
// and the whole-cell offset from there to its shuffled place.
struct Tile
{
    Vec2 position;
    Vec2 startPosition;
    Size delta;
};

} // namespace tesmo
