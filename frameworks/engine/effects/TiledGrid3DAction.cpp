/*
 * Supplies the tiled mesh for a grid action and passes tile reads and writes on to the grid being
 * animated. The type check in animates is what makes the unchecked cast in animatedMesh valid, so
 * the two must name the same class.
 */
#include "effects/TiledGrid3DAction.h"

#include "effects/TiledGrid3D.h"

namespace tesmo
{

GridBase* TiledGrid3DAction::getGrid()
{
    return TiledGrid3D::create(_gridSize);
}

bool TiledGrid3DAction::acceptsGridSize(const Size& gridSize) const
{
    return TiledGrid3D::isValidGridSize(gridSize);
}

bool TiledGrid3DAction::animates(const GridBase* grid) const
{
    // The cast of a null grid gives null, so a missing grid is refused as well.
    return dynamic_cast<const TiledGrid3D*>(grid) != nullptr;
}

TiledGrid3D* TiledGrid3DAction::animatedMesh() const
{
    // Only grids that pass animates are ever animated.
    return static_cast<TiledGrid3D*>(animatedGrid());
}

Quad3 TiledGrid3DAction::getTile(const Vec2& position) const
{
    const TiledGrid3D* grid = animatedMesh();
    return grid != nullptr ? grid->getTile(position) : Quad3();
}

Quad3 TiledGrid3DAction::getOriginalTile(const Vec2& position) const
{
    const TiledGrid3D* grid = animatedMesh();
    return grid != nullptr ? grid->getOriginalTile(position) : Quad3();
}

void TiledGrid3DAction::setTile(const Vec2& position, const Quad3& tile)
{
    if (TiledGrid3D* grid = animatedMesh())
        grid->setTile(position, tile);
}

} // namespace tesmo
