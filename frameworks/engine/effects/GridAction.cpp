/*
 * Links an interval action to the grid of a NodeGrid. The start either takes over the installed
 * grid or installs one from getGrid, and keeps a reference to it. Subclasses then reach it through
 * animatedGrid, which yields null once the link no longer holds. Stopping, restarting and
 * destruction all drop the reference through releaseGrid.
 */
#include "effects/GridAction.h"

#include "actions/ReverseTime.h"
#include "core/Log.h"
#include "effects/GridBase.h"
#include "effects/NodeGrid.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_set>

namespace tesmo
{

namespace
{

// The object's class name without its namespaces ("Sprite"): the kind a developer wrote.
std::string kindOf(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. If it fails, the
    // mangled name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    const std::string name = status == 0 && demangled != nullptr ? demangled.get() : type.name();
    // For "tesmo::FlipX3D" the last colons are at 5, so the name starts at 7.
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

} // namespace

void GridAction::nameTargetWithoutGrid(const Node* target, const Action* action)
{
    if (target == nullptr || action == nullptr)
        return;
    // Main thread only, as actions are.
    static std::unordered_set<std::string> named;
    // Dereferencing makes typeid report the object's actual class, not Node or Action.
    const std::string targetKind = kindOf(typeid(*target));
    const std::string actionKind = kindOf(typeid(*action));
    if (named.insert(targetKind + " " + actionKind).second)
        log("GridAction: %s changes nothing on the %s it runs on; grid effects run on a cc.NodeGrid "
            "(add the %s to one and run the action on the cc.NodeGrid)",
            actionKind.c_str(), targetKind.c_str(), targetKind.c_str());
}

GridAction::~GridAction()
{
    releaseGrid();
}

bool GridAction::initWithDuration(float duration, const Size& gridSize)
{
    // The check is virtual, so it runs here and not in a constructor, where a subclass's override
    // would not be reached yet.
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

// The base class knows no kind of grid, so canReuse fails until a subclass overrides this.
bool GridAction::animates(const GridBase* /*grid*/) const
{
    return false;
}

GridBase* GridAction::getGrid()
{
    return nullptr;
}

// Clearing both pointers makes repeated calls harmless. The node is only forgotten, as no
// reference to it was taken here.
void GridAction::releaseGrid()
{
    _gridNodeTarget = nullptr;
    if (_grid != nullptr)
        _grid->release();
    _grid = nullptr;
}

bool GridAction::canReuse(const GridBase* installed) const
{
    // Compares the size of the built mesh, since its vertices are what the action would go on
    // deforming. The caller has ruled out null.
    return installed->isActive() && installed->getMeshSize().width == _gridSize.width &&
           installed->getMeshSize().height == _gridSize.height && animates(installed);
}

void GridAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // A restarted action may still hold the grid of its previous run.
    releaseGrid();
    auto* nodeGrid = dynamic_cast<NodeGrid*>(target);
    if (nodeGrid == nullptr)
    {
        nameTargetWithoutGrid(target, this);
        return;
    }

    GridBase* installed = nodeGrid->getGrid();
    GridBase* animated = nullptr;
    if (installed != nullptr && installed->getReuseGrid() > 0 && canReuse(installed))
    {
        installed->reuse();
        animated = installed;
    }
    else
    {
        // Made before the installed grid is touched: if none can be made, the node keeps its grid
        // as it was and the action runs without one.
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
    // Held even if the node drops it, so that the pointer comparison in animatedGrid can't match a
    // new grid placed at the same address.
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
    // The order matters: the node pointer is not retained, so it is followed only after the action
    // is known to be running on its target.
    if (!isRunningOnStartTarget() || _gridNodeTarget == nullptr || _gridNodeTarget->getGrid() != _grid)
        return nullptr;
    return _grid;
}

ActionInterval* GridAction::reverse() const
{
    // Wraps a clone, which finds its own grid when started, so this action's state stays apart.
    return ReverseTime::create(clone());
}

} // namespace tesmo
