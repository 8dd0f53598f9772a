/*
 * Deactivates the grid of a NodeGrid in one instant step, leaving the grid object attached to its
 * node.
 */
#include "effects/StopGrid.h"

#include "effects/GridAction.h"
#include "effects/GridBase.h"
#include "effects/NodeGrid.h"

namespace tesmo
{

StopGrid* StopGrid::create()
{
    auto* action = new StopGrid();
    action->autorelease();
    return action;
}

StopGrid* StopGrid::clone() const
{
    return create();
}

// Stopping has no opposite here: the reverse is another stop and does not switch the grid back on.
StopGrid* StopGrid::reverse() const
{
    return clone();
}

void StopGrid::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    // The cast gives null for a null target too, so both cases are reported and end without
    // touching a grid.
    auto* nodeGrid = dynamic_cast<NodeGrid*>(target);
    if (nodeGrid == nullptr)
        GridAction::nameTargetWithoutGrid(target, this);
    GridBase* grid = nodeGrid != nullptr ? nodeGrid->getGrid() : nullptr;
    if (grid != nullptr && grid->isActive())
        grid->setActive(false);
}

} // namespace tesmo
