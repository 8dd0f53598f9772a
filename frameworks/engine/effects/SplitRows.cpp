/*
 * Cuts the grid into full-width rows and slides neighbours in opposite horizontal directions as
 * the time runs. The distance is the window's width as read at the start, so updates rely on
 * startWithTarget having run.
 */
#include "effects/SplitRows.h"

#include "core/Director.h"

namespace tesmo
{

SplitRows* SplitRows::create(float duration, unsigned int rows)
{
    auto* action = new SplitRows();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, rows));
}

bool SplitRows::initWithDuration(float duration, unsigned int rows)
{
    _rows = rows;
    return GridAction::initWithDuration(duration, Size(1.0f, static_cast<float>(rows)));
}

SplitRows* SplitRows::clone() const
{
    return create(_duration, _rows);
}

void SplitRows::startWithTarget(Node* target)
{
    GridAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time)
{
    TiledGrid3D* grid = animatedMesh();
    if (grid == nullptr)
        return;
    const int rows = static_cast<int>(_gridSize.height);
    for (int j = 0; j < rows; ++j)
    {
        const Vec2 position(0.0f, static_cast<float>(j));
        Quad3 tile = grid->getOriginalTile(position);
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        const float offset = direction * _winSize.width * time;
        // All four corners take the same offset, so a row keeps its shape. At time 0.25 in a
        // window 800 pixels wide, row 0 moves by -200 and row 1 by 200.
        tile.bl.x += offset;
        tile.br.x += offset;
        tile.tl.x += offset;
        tile.tr.x += offset;
        grid->setTile(position, tile);
    }
}

} // namespace tesmo
