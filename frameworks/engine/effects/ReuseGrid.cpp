/*
 * Starting this action on a NodeGrid raises the reuse counter of its active grid by the given
 * count.
 */
#include "effects/ReuseGrid.h"

#include "effects/GridAction.h"
#include "effects/GridBase.h"
#include "effects/NodeGrid.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tesmo
{

ReuseGrid* ReuseGrid::create(int times)
{
    auto* action = new ReuseGrid(times);
    action->autorelease();
    return action;
}

ReuseGrid* ReuseGrid::clone() const
{
    return create(_times);
}

ReuseGrid* ReuseGrid::reverse() const
{
    // There is no opposite step: the reverse adds the same count again.
    return clone();
}

void ReuseGrid::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    auto* nodeGrid = dynamic_cast<NodeGrid*>(target);
    if (nodeGrid == nullptr)
        GridAction::nameTargetWithoutGrid(target, this);
    GridBase* grid = nodeGrid != nullptr ? nodeGrid->getGrid() : nullptr;
    if (grid == nullptr || !grid->isActive())
        return;
    // Added in 64 bits so the sum cannot overflow before it is clamped: 2147483647 + 1 gives
    // 2147483648, which is stored as 2147483647.
    const int64_t sum = static_cast<int64_t>(grid->getReuseGrid()) + _times;
    const int64_t saturated =
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    grid->setReuseGrid(static_cast<int>(saturated));
}

} // namespace tesmo
