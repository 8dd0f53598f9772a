/*
 * Offsets the tiles of a grid at random in a single update, after which a flag turns the later
 * updates into no-ops. A clone is initialised afresh, so it shatters its own grid with its own
 * draws.
 */
#include "effects/ShatteredTiles3D.h"

#include "effects/GridEffectRandom.h"

namespace tesmo
{

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ)
{
    auto* action = new ShatteredTiles3D();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, range, shatterZ));
}

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _randrange = range;
    _shatterZ = shatterZ;
    _once = false;
    return true;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const
{
    return create(_duration, _gridSize, _randrange, _shatterZ);
}

void ShatteredTiles3D::update(float /*time*/)
{
    // Without a mesh the flag stays unset, so the one shattering is kept for the first update that
    // has tiles to change.
    if (_once || animatedMesh() == nullptr)
        return;
    changeEveryTile([&](int, int, Quad3& tile) { grideffects::shakeTile(tile, _randrange, _shatterZ); });
    _once = true;
}

} // namespace tesmo
