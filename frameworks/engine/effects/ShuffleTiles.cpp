/*
 * Slides the tiles of a grid from their own cells to those of a random permutation. Starting the
 * action shuffles the cell numbers and stores for each tile its offset to the new cell; updates
 * scale that offset by the time and write the moved corners to the mesh. Cells are numbered column
 * by column here, and the loops that fill and read the tiles must keep to that order.
 */
#include "effects/ShuffleTiles.h"

#include "effects/GridEffectRandom.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace tesmo
{

namespace
{

constexpr unsigned int kKeepSeed = ~0u;

// A whole number of units, truncated; what no int holds (a script's time may be anything)
// is held at the nearest end, and NaN is 0.
float wholeUnits(float value)
{
    // Only NaN differs from itself; clamp would let it through to the cast, which is undefined for
    // it.
    if (!(value == value))
        return 0.0f;
    // The largest float below 2^31: the next one up no longer fits an int.
    const float limit = 2147483520.0f;
    return static_cast<float>(static_cast<int>(std::clamp(value, -limit, limit)));
}

} // namespace

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed)
{
    auto* action = new ShuffleTiles();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, seed));
}

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    return true;
}

ShuffleTiles* ShuffleTiles::clone() const
{
    return create(_duration, _gridSize, _seed);
}

void ShuffleTiles::startWithTarget(Node* target)
{
    GridAction::startWithTarget(target);
    // srand seeds the generator of the whole process, so later draws from rand elsewhere follow
    // this seed too.
    if (_seed != kKeepSeed)
        std::srand(_seed);
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder.resize(_tilesCount);
    std::iota(_tilesOrder.begin(), _tilesOrder.end(), 0u);
    // The order must be shuffled before the loop below, since getDelta reads it.
    grideffects::shuffle(_tilesOrder);

    _tiles.clear();
    _tiles.reserve(_tilesCount);
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            _tiles.push_back(Tile{position, position, getDelta(Size(position.x, position.y))});
        }
    }
}

Size ShuffleTiles::getDelta(const Size& position) const
{
    // Written as a negated range test so that NaN coordinates are turned away as well.
    if (!(position.width >= 0.0f && position.width < _gridSize.width && position.height >= 0.0f &&
          position.height < _gridSize.height))
        return Size();
    const auto index = static_cast<unsigned int>(position.width * _gridSize.height + position.height);
    if (index >= _tilesOrder.size())
        return Size();
    const unsigned int rows = static_cast<unsigned int>(_gridSize.height);
    // On a 4 by 3 grid the tile (1, 2) has index 1 * 3 + 2 = 5. If place 7 is drawn for it, that
    // is column 2, row 1, and the delta is (1, -1).
    const unsigned int place = _tilesOrder[index];
    const unsigned int column = place / rows;
    const unsigned int row = place % rows;
    return Size(static_cast<float>(static_cast<int>(static_cast<float>(column) - position.width)),
                static_cast<float>(static_cast<int>(static_cast<float>(row) - position.height)));
}

void ShuffleTiles::placeTile(const Vec2& position, const Tile& tile)
{
    TiledGrid3D* grid = animatedMesh();
    if (grid == nullptr)
        return;
    // Starting from the original corners keeps the offsets of successive updates from adding up.
    Quad3 corners = grid->getOriginalTile(position);
    const Vec2& step = grid->getStep();
    const float dx = wholeUnits(tile.position.x * step.x);
    const float dy = wholeUnits(tile.position.y * step.y);
    for (Vec3* corner : {&corners.bl, &corners.br, &corners.tl, &corners.tr})
    {
        corner->x += dx;
        corner->y += dy;
    }
    grid->setTile(position, corners);
}

void ShuffleTiles::update(float time)
{
    if (animatedMesh() == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    size_t index = 0;
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows && index < _tiles.size(); ++j, ++index)
        {
            Tile& tile = _tiles[index];
            // A delta of (1, -1) at time 0.5 gives (0.5, -0.5) cells, which a step of 10 by 10
            // turns into 5 right and 5 down.
            tile.position = Vec2(tile.delta.width, tile.delta.height) * time;
            placeTile(Vec2(static_cast<float>(i), static_cast<float>(j)), tile);
        }
    }
}

} // namespace tesmo
