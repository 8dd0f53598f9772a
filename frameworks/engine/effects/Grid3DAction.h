#pragma once

#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "effects/Grid3D.h"
#include "effects/GridAction.h"

namespace tesmo
{

// A grid action on a continuous Grid3D, vertex by vertex. The accessors address the grid the
// action animates; without one they write nothing and read zeros.
class Grid3DAction : public GridAction
{
public:
    // A new Grid3D of the action's grid size over a new screen-sized texture.
    GridBase* getGrid() override;

    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);

protected:
    Grid3DAction() = default;

    bool acceptsGridSize(const Size& gridSize) const override;
    bool animates(const GridBase* grid) const override;
    Grid3D* animatedMesh() const;

    // Calls change(i, j, vertex) with each undeformed vertex, i from 0 to w outer, j from 0 to h
    // inner, and writes the changed vertex; nothing without a grid to animate.
    template<class Change>
    void changeEveryVertex(Change&& change)
    {
        Grid3D* grid = animatedMesh();
        if (grid == nullptr)
            return;
        const int columns = static_cast<int>(_gridSize.width);
        const int rows = static_cast<int>(_gridSize.height);
        for (int i = 0; i <= columns; ++i)
        {
            for (int j = 0; j <= rows; ++j)
            {
                const Vec2 position(static_cast<float>(i), static_cast<float>(j));
                Vec3 vertex = grid->getOriginalVertex(position);
                change(i, j, vertex);
                grid->setVertex(position, vertex);
            }
        }
    }
};

} // namespace tesmo
