/*
 * Ties a grid action to Grid3D meshes: which sizes fit, which installed grids can be taken over
 * and which kind is created. The vertex accessors look the mesh up on every call, so they stop
 * writing as soon as the node holds another grid.
 */
#include "effects/Grid3DAction.h"

#include "effects/Grid3D.h"

namespace tesmo
{

GridBase* Grid3DAction::getGrid()
{
    return Grid3D::create(_gridSize);
}

bool Grid3DAction::acceptsGridSize(const Size& gridSize) const
{
    return Grid3D::isValidGridSize(gridSize);
}

// The cast also gives false for null, and true for classes derived from Grid3D.
bool Grid3DAction::animates(const GridBase* grid) const
{
    return dynamic_cast<const Grid3D*>(grid) != nullptr;
}

Grid3D* Grid3DAction::animatedMesh() const
{
    // Only grids that pass animates are ever animated.
    return static_cast<Grid3D*>(animatedGrid());
}

Vec3 Grid3DAction::getVertex(const Vec2& position) const
{
    const Grid3D* grid = animatedMesh();
    return grid != nullptr ? grid->getVertex(position) : Vec3();
}

Vec3 Grid3DAction::getOriginalVertex(const Vec2& position) const
{
    const Grid3D* grid = animatedMesh();
    return grid != nullptr ? grid->getOriginalVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex)
{
    if (Grid3D* grid = animatedMesh())
        grid->setVertex(position, vertex);
}

} // namespace tesmo
