#include "effects/NodeGrid.h"

#include "actions/StrongHolds.h"
#include "core/Director.h"
#include "core/Log.h"
#include "effects/GridBase.h"
#include "renderer/Renderer.h"

#include <vector>

namespace tesmo
{

namespace
{

// The target is held beside the children: links that would close a loop through it are refused.
void appendTargetHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* grid = dynamic_cast<const NodeGrid*>(holder))
        held.push_back(grid->getTarget());
}

[[maybe_unused]] const bool kTargetHeldNamed = StrongHolds::addHolderKind(&appendTargetHeld);

} // namespace

NodeGrid* NodeGrid::create()
{
    auto* node = new NodeGrid();
    if (!node->init())
    {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

NodeGrid::NodeGrid()
{
    _gridBeginCommand.func = [this]() { onGridBeginDraw(); };
    _gridEndCommand.func = [this]() { onGridEndDraw(); };
}

NodeGrid::~NodeGrid()
{
    if (_nodeGrid != nullptr)
        _nodeGrid->release();
    StrongHolds::noteHeldOutsideChildren(_gridTarget, nullptr);
    if (_gridTarget != nullptr)
        _gridTarget->release();
}

void NodeGrid::setGrid(GridBase* grid)
{
    if (grid != nullptr)
        grid->retain();
    if (_nodeGrid != nullptr)
        _nodeGrid->release();
    _nodeGrid = grid;
}

void NodeGrid::setTarget(Node* target)
{
    // A target that is or holds this node (its scene, a container above it) would keep both
    // alive for good.
    StrongHolds::linkOutsideChildren<Node>(this, _gridTarget, target,
                                           "NodeGrid: a target that holds the node is refused");
}

int NodeGrid::s_targetsBeingVisited = 0;

void NodeGrid::visitTarget(Renderer* renderer, uint32_t flags)
{
    // A target is drawn like a subtree of its own, outside the bound on a tree's depth: grids
    // whose targets are grids, thousands deep, would draw in a recursion as deep.
    if (s_targetsBeingVisited >= kMaxNestedTargets)
    {
        if (!_nestingLogged)
            log("NodeGrid: targets nest more than %d deep; the deeper ones are not drawn", kMaxNestedTargets);
        _nestingLogged = true;
        return;
    }
    ++s_targetsBeingVisited;
    _gridTarget->visit(renderer, _modelViewTransform, flags);
    --s_targetsBeingVisited;
}

bool NodeGrid::hasActiveGrid() const
{
    return _nodeGrid != nullptr && _nodeGrid->isActive();
}

void NodeGrid::onGridBeginDraw()
{
    if (hasActiveGrid())
        _nodeGrid->beforeDraw();
}

void NodeGrid::onGridEndDraw()
{
    if (hasActiveGrid())
        _nodeGrid->afterDraw(this);
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    if (_visiting)
    {
        if (!_reentryLogged)
            log("NodeGrid: its target leads back to the node itself; the node is drawn once");
        _reentryLogged = true;
        return;
    }
    _visiting = true;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const uint32_t childFlags = (flags & FLAGS_TRANSFORM_DIRTY) != 0 ? static_cast<uint32_t>(FLAGS_TRANSFORM_DIRTY) : 0u;

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);

    // The grid is held for the whole visit, whatever the children do to this node.
    GridBase* grid = hasActiveGrid() ? _nodeGrid : nullptr;
    if (grid != nullptr)
        grid->retain();
    const Director::Projection savedProjection = director->getProjection();
    if (grid != nullptr)
        grid->set2DProjection();

    _gridBeginCommand.init(_globalZOrder);
    renderer->addCommand(&_gridBeginCommand);

    visitContent(renderer, childFlags);

    if (grid != nullptr)
    {
        director->setProjection(savedProjection);
        grid->release();
    }

    _gridEndCommand.init(_globalZOrder);
    renderer->addCommand(&_gridEndCommand);
    renderer->popGroup();

    director->popModelViewMatrix();
    _visiting = false;
}

void NodeGrid::visitContent(Renderer* renderer, uint32_t flags)
{
    if (_gridTarget != nullptr)
        visitTarget(renderer, flags);

    if (_children.empty())
    {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    sortAllChildren();
    // As in Node::visit, the size is read again after each child.
    size_t i = 0;
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i)
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
}

} // namespace tesmo
