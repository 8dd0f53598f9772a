#pragma once

#include "core/math/Vec2.h"
#include "effects/GridAction.h"
#include "effects/Quad3.h"
#include "effects/TiledGrid3D.h"

namespace tesmo
{

// A grid action on a TiledGrid3D, tile by tile. The accessors address the grid the action
// animates; without one they write nothing and read zeros.
class TiledGrid3DAction : public GridAction
{
public:
    // A new TiledGrid3D of the action's grid size over a new screen-sized texture.
    GridBase* getGrid() override;

    Quad3 getTile(const Vec2& position) const;
    Quad3 getOriginalTile(const Vec2& position) const;
    void setTile(const Vec2& position, const Quad3& tile);

protected:
    TiledGrid3DAction() = default;

    bool acceptsGridSize(const Size& gridSize) const override;
    bool animates(const GridBase* grid) const override;
    TiledGrid3D* animatedMesh() const;

    // Calls change(i, j, tile) with each undeformed tile, i from 0 while i < w outer, j from 0
    // while j < h inner, and writes the changed tile; nothing without a grid to animate.
    template<class Change>
    void changeEveryTile(Change&& change)
    {
        TiledGrid3D* grid = animatedMesh();
        if (grid == nullptr)
            return;
        const int columns = static_cast<int>(_gridSize.width);
        const int rows = static_cast<int>(_gridSize.height);
        for (int i = 0; i < columns; ++i)
        {
            for (int j = 0; j < rows; ++j)
            {
                const Vec2 position(static_cast<float>(i), static_cast<float>(j));
                Quad3 tile = grid->getOriginalTile(position);
                change(i, j, tile);
                grid->setTile(position, tile);
            }
        }
    }
};

} // namespace tesmo
