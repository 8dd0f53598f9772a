#include "effects/GridAction.h"

#include "actions/ReverseTime.h"
#include "core/Log.h"
#include "effects/GridBase.h"
#include "effects/NodeGrid.h"

namespace tesmo
{

GridAction::~GridAction()
{
    releaseGrid();
}

bool GridAction::initWithDuration(float duration, const Size& gridSize)
{
    if (!acceptsGridSize(gridSize))
    {
        log("GridAction: no grid of %g x %g cells can be animated", static_cast<double>(gridSize.width),
            static_cast<double>(gridSize.height));
        return false;
    }
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _gridSize = gridSize;
    return true;
}

bool GridAction::acceptsGridSize(const Size& gridSize) const
{
    return GridBase::isWholeGridSize(gridSize);
}

bool GridAction::animates(const GridBase* /*grid*/) const
{
    return false;
}

GridBase* GridAction::getGrid()
{
    return nullptr;
}

void GridAction::releaseGrid()
{
    _gridNodeTarget = nullptr;
    if (_grid != nullptr)
        _grid->release();
    _grid = nullptr;
}

bool GridAction::canReuse(const GridBase* installed) const
{
    return installed->isActive() && installed->getMeshSize().width == _gridSize.width &&
           installed->getMeshSize().height == _gridSize.height && animates(installed);
}

void GridAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    releaseGrid();
    auto* nodeGrid = dynamic_cast<NodeGrid*>(target);
    if (nodeGrid == nullptr)
        return;

    GridBase* installed = nodeGrid->getGrid();
    GridBase* animated = nullptr;
    if (installed != nullptr && installed->getReuseGrid() > 0 && canReuse(installed))
    {
        installed->reuse();
        animated = installed;
    }
    else
    {
        animated = getGrid();
        if (animated == nullptr)
            return;
        if (installed != nullptr && installed->isActive())
            installed->setActive(false);
        nodeGrid->setGrid(animated);
        animated->setActive(true);
    }
    // The node is held as the action's target.
    _gridNodeTarget = nodeGrid;
    animated->retain();
    _grid = animated;
}

void GridAction::stop()
{
    releaseGrid();
    ActionInterval::stop();
}

GridBase* GridAction::animatedGrid() const
{
    if (!isRunningOnStartTarget() || _gridNodeTarget == nullptr || _gridNodeTarget->getGrid() != _grid)
        return nullptr;
    return _grid;
}

ActionInterval* GridAction::reverse() const
{
    return ReverseTime::create(clone());
}

} // namespace tesmo
