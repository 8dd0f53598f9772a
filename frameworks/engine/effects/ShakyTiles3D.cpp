/*
 * Passes the tiles of the grid to grideffects::shakeTile at each update, with the range and the z
 * flag given at creation. The time is ignored, so the progress of the action has no effect on how
 * far the corners may move.
 */
#include "effects/ShakyTiles3D.h"

#include "effects/GridEffectRandom.h"

namespace tesmo
{

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ)
{
    auto* action = new ShakyTiles3D();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, range, shakeZ));
}

bool ShakyTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

ShakyTiles3D* ShakyTiles3D::clone() const
{
    return create(_duration, _gridSize, _randrange, _shakeZ);
}

void ShakyTiles3D::update(float /*time*/)
{
    changeEveryTile([&](int, int, Quad3& tile) { grideffects::shakeTile(tile, _randrange, _shakeZ); });
}

} // namespace tesmo
