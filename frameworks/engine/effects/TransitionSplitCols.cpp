/*
 * Shows the transition through a single grid proxy instead of drawing the two scenes directly. The
 * proxy targets the outgoing scene while the columns part, then the incoming one while the same
 * split runs in reverse. The proxy enters after the base class and exits before it.
 */
#include "effects/TransitionSplitCols.h"

#include "actions/CallFunc.h"
#include "actions/EaseInOut.h"
#include "actions/Sequence.h"
#include "effects/NodeGrid.h"
#include "effects/SplitCols.h"

namespace tesmo
{

TransitionSplitCols* TransitionSplitCols::create(float duration, Scene* scene)
{
    return initialised(new TransitionSplitCols(), duration, scene);
}

TransitionSplitCols::TransitionSplitCols() : _gridProxy(NodeGrid::create())
{
    // Keeps the autoreleased proxy alive, as it is never added as a child; the destructor gives
    // this reference back.
    _gridProxy->retain();
}

TransitionSplitCols::~TransitionSplitCols()
{
    _gridProxy->release();
}

ActionInterval* TransitionSplitCols::action()
{
    return SplitCols::create(_duration / 2.0f, 3);
}

ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action)
{
    return EaseInOut::create(action, 3.0f);
}

void TransitionSplitCols::switchTargetToInscene()
{
    if (isInitialised())
        _gridProxy->setTarget(_inScene);
}

void TransitionSplitCols::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    enterProxy(_gridProxy, _outScene);
    ActionInterval* split = action();
    ActionInterval* splitAndJoin = nullptr;
    // The target changes between split and reverse, when the columns are furthest apart. A null
    // split is passed on as null, and runOnProxy then ends the transition at once.
    if (split != nullptr)
        splitAndJoin = Sequence::create(split, CallFunc::create([this]() { switchTargetToInscene(); }),
                                        split->reverse(), nullptr);
    runOnProxy(_gridProxy, splitAndJoin != nullptr ? easeActionWithAction(splitAndJoin) : nullptr);
}

void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Skips TransitionScene::draw, which would also draw both scenes outside the grid.
    Scene::draw(renderer, transform, flags);
    if (isInitialised())
        _gridProxy->visit(renderer, transform, flags);
}

void TransitionSplitCols::onExit()
{
    exitProxy(_gridProxy);
    TransitionScene::onExit();
}

} // namespace tesmo
