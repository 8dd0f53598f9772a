/*
 * Replaces the diagonal test and the two-way shrink of FadeOutTRTiles with ones that depend on the
 * row alone.
 */
#include "effects/FadeOutUpTiles.h"

#include <cmath>

namespace tesmo
{

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize)
{
    auto* action = new FadeOutUpTiles();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize));
}

FadeOutUpTiles* FadeOutUpTiles::clone() const
{
    return create(_duration, _gridSize);
}

float FadeOutUpTiles::testFunc(const Size& position, float time)
{
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * time;
    if (n.y == 0.0f)
        return 1.0f;
    // With 10 rows at time 0.5, n.y is 5: row 5 gives 1, row 4 gives 0.8^6, about 0.26, and row 0
    // gives 0.
    return std::pow(position.height / n.y, 6.0f);
}

void FadeOutUpTiles::transformTile(const Vec2& position, float distance)
{
    TiledGrid3D* grid = animatedMesh();
    if (grid == nullptr)
        return;
    Quad3 tile = grid->getOriginalTile(position);
    // Both edges move in by sy: a step of 20 at distance 0.25 gives 7.5 each, leaving a height of
    // 5.
    const float sy = grid->getStep().y / 2.0f * (1.0f - distance);
    tile.bl.y += sy;
    tile.br.y += sy;
    tile.tl.y -= sy;
    tile.tr.y -= sy;
    grid->setTile(position, tile);
}

} // namespace tesmo
