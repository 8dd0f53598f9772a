/*
 * Supplies the tile test for a diagonal fade that leaves the tiles near (0, 0) until last.
 */
#include "effects/FadeOutBLTiles.h"

#include <cmath>

namespace tesmo
{

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize)
{
    auto* action = new FadeOutBLTiles();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize));
}

FadeOutBLTiles* FadeOutBLTiles::clone() const
{
    return create(_duration, _gridSize);
}

float FadeOutBLTiles::testFunc(const Size& position, float time)
{
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * (1.0f - time);
    if (position.width + position.height == 0.0f)
        return 1.0f;
    // On a 4 by 4 grid at time 0.5, tile (3, 3) gives (4/6)^6, about 0.09.
    return std::pow((n.x + n.y) / (position.width + position.height), 6.0f);
}

} // namespace tesmo
