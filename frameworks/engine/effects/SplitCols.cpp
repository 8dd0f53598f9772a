/*
 * Cuts the grid into full-height columns and slides neighbours in opposite vertical directions as
 * the time runs. The start reads the window's size, which the updates use as the distance to
 * travel, so a later change of the window does not alter a running action.
 */
#include "effects/SplitCols.h"

#include "core/Director.h"

namespace tesmo
{

SplitCols* SplitCols::create(float duration, unsigned int cols)
{
    auto* action = new SplitCols();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, cols));
}

bool SplitCols::initWithDuration(float duration, unsigned int cols)
{
    _cols = cols;
    return GridAction::initWithDuration(duration, Size(static_cast<float>(cols), 1.0f));
}

SplitCols* SplitCols::clone() const
{
    return create(_duration, _cols);
}

void SplitCols::startWithTarget(Node* target)
{
    GridAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time)
{
    TiledGrid3D* grid = animatedMesh();
    if (grid == nullptr)
        return;
    const int columns = static_cast<int>(_gridSize.width);
    for (int i = 0; i < columns; ++i)
    {
        const Vec2 position(static_cast<float>(i), 0.0f);
        Quad3 tile = grid->getOriginalTile(position);
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        // At time 0.5 in a window 600 pixels high, column 0 moves by -300 and column 1 by 300. The
        // offset is added to original corners, so it depends on the current time alone.
        const float offset = direction * _winSize.height * time;
        tile.bl.y += offset;
        tile.br.y += offset;
        tile.tl.y += offset;
        tile.tr.y += offset;
        grid->setTile(position, tile);
    }
}

} // namespace tesmo
