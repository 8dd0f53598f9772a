#pragma once

#include "actions/ActionInterval.h"
#include "core/math/Size.h"

namespace tesmo
{

class GridBase;
class NodeGrid;

// An interval action that animates the mesh of a grid installed in the NodeGrid it runs on.
// Its start installs a new grid of the action's kind and size, or takes over the deformation
// of the installed one while the grid's reuse counter allows. From start to stop it holds the
// NodeGrid and the grid it animates, and writes nothing once the node holds another grid.
// On any other node it runs its duration and changes nothing, and says so.
class GridAction : public ActionInterval
{
public:
    // Logs that the grid action (or StopGrid, ReuseGrid) changes nothing on a target that is no
    // NodeGrid: once for each kind of target and kind of action, so a game running one every
    // frame hears of it once.
    static void nameTargetWithoutGrid(const Node* target, const Action* action);

    // False for a grid size this kind of action cannot animate.
    bool initWithDuration(float duration, const Size& gridSize);

    void startWithTarget(Node* target) override;
    void stop() override;
    // The same effect played backwards.
    ActionInterval* reverse() const override;
    GridAction* clone() const override = 0;

    // A new autoreleased grid suited to the action, or null.
    virtual GridBase* getGrid();

    const Size& getGridSize() const { return _gridSize; }

protected:
    GridAction() = default;
    ~GridAction() override;

    // True when the size can be the mesh of this kind of action's grid.
    virtual bool acceptsGridSize(const Size& gridSize) const;
    // True when the grid is of the kind this action animates.
    virtual bool animates(const GridBase* grid) const;

    // The grid to write this frame: the one the action installed or took over, while the
    // NodeGrid still holds it; else null.
    GridBase* animatedGrid() const;

    Size _gridSize;

private:
    void releaseGrid();
    bool canReuse(const GridBase* installed) const;

    // The target seen as a NodeGrid while the action runs on it (and so holds it).
    NodeGrid* _gridNodeTarget = nullptr;
    GridBase* _grid = nullptr;
};

// The action autoreleased when its initialisation succeeded, else released and null.
template<class Action>
Action* autoreleasedIfInitialised(Action* action, bool initialised)
{
    if (!initialised)
    {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

} // namespace tesmo
