#pragma once

#include "effects/Tile.h"
#include "effects/TiledGrid3DAction.h"

#include <vector>

namespace tesmo
{

// Moves every tile to a place of a random permutation, drawn from rand at each start.
class ShuffleTiles : public TiledGrid3DAction
{
public:
    // A seed of all ones leaves rand as it is. Null for a grid size no TiledGrid3D can have.
    static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);

    // The whole-cell offset of the tile (width column, height row) to its shuffled place; (0, 0)
    // before a start and for a tile outside the grid.
    Size getDelta(const Size& position) const;

    void startWithTarget(Node* target) override;
    ShuffleTiles* clone() const override;
    void update(float time) override;

protected:
    ShuffleTiles() = default;
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    void placeTile(const Vec2& position, const Tile& tile);

    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
    std::vector<Tile> _tiles;
};

} // namespace tesmo
