/*
 * Supplies the tile test for a fade by row, in which the highest rows shrink first.
 */
#include "effects/FadeOutDownTiles.h"

#include <cmath>

namespace tesmo
{

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize)
{
    auto* action = new FadeOutDownTiles();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize));
}

FadeOutDownTiles* FadeOutDownTiles::clone() const
{
    return create(_duration, _gridSize);
}

float FadeOutDownTiles::testFunc(const Size& position, float time)
{
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * (1.0f - time);
    if (position.height == 0.0f)
        return 1.0f;
    // With 4 rows at time 0.5, row 3 gives (2/3)^6, about 0.09, and row 1 gives 64, so it stays
    // whole.
    return std::pow(n.y / position.height, 6.0f);
}

} // namespace tesmo
