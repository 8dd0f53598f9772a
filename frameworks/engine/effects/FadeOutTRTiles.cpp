/*
 * Fades a tiled grid by giving each tile a size on every update. The virtual testFunc turns a
 * tile's position and the time into a number: 0 blanks the tile, a value below 1 shrinks it, and 1
 * or more restores it. Derived fades can change the direction by replacing that test alone.
 */
#include "effects/FadeOutTRTiles.h"

#include <cmath>

namespace tesmo
{

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize)
{
    auto* action = new FadeOutTRTiles();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize));
}

FadeOutTRTiles* FadeOutTRTiles::clone() const
{
    return create(_duration, _gridSize);
}

float FadeOutTRTiles::testFunc(const Size& position, float time)
{
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * time;
    // At time 0 the divisor is zero; returning 1 shows the whole grid.
    if (n.x + n.y == 0.0f)
        return 1.0f;
    return std::pow((position.width + position.height) / (n.x + n.y), 6.0f);
}

void FadeOutTRTiles::turnOnTile(const Vec2& position)
{
    setTile(position, getOriginalTile(position));
}

void FadeOutTRTiles::turnOffTile(const Vec2& position)
{
    setTile(position, Quad3());
}

void FadeOutTRTiles::transformTile(const Vec2& position, float distance)
{
    TiledGrid3D* grid = animatedMesh();
    if (grid == nullptr)
        return;
    // Starting from the original tile keeps the shrinking from adding up over updates.
    Quad3 tile = grid->getOriginalTile(position);
    const Vec2& step = grid->getStep();
    // Each edge moves in by half of what is lost: step 20 and distance 0.5 give 5 per side,
    // leaving a width of 10.
    const float sx = step.x / 2.0f * (1.0f - distance);
    const float sy = step.y / 2.0f * (1.0f - distance);
    tile.bl.x += sx;
    tile.bl.y += sy;
    tile.br.x -= sx;
    tile.br.y += sy;
    tile.tl.x += sx;
    tile.tl.y -= sy;
    tile.tr.x -= sx;
    tile.tr.y -= sy;
    grid->setTile(position, tile);
}

void FadeOutTRTiles::update(float time)
{
    if (animatedMesh() == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            const float distance = testFunc(Size(position.x, position.y), time);
            if (distance == 0.0f)
                turnOffTile(position);
            else if (distance < 1.0f)
                transformTile(position, distance);
            else
                turnOnTile(position);
        }
    }
}

} // namespace tesmo
