/*
 * Wraps a finite action so that it plays on a fixed node while this action is timed and run on the
 * node it was given to. Start, stop and update first do or check this action's own bookkeeping, or
 * end with it, and pass the step on to the held action inside a nesting guard. Both the forced
 * node and the held action are retained from creation to destruction.
 */
#include "actions/TargetedAction.h"

#include "actions/ActionNesting.h"
#include "core/DeferredRelease.h"

#include "core/Node.h"

namespace tesmo
{

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action)
{
    if (target == nullptr || action == nullptr)
        return nullptr;
    auto* targeted = new TargetedAction();
    targeted->initWithDuration(action->getDuration());
    target->retain();
    target->markLinked();
    action->retain();
    targeted->_forcedTarget = target;
    targeted->_action = action;
    targeted->autorelease();
    return targeted;
}

TargetedAction::~TargetedAction()
{
    if (_forcedTarget != nullptr)
        _forcedTarget->release();
    if (_action != nullptr)
        DeferredRelease::release(_action);
}

void TargetedAction::setForcedTarget(Node* forcedTarget)
{
    if (forcedTarget == nullptr || forcedTarget == _forcedTarget || refusesAsHolder(forcedTarget, "setForcedTarget"))
        return;
    // The new node is retained before the old one is let go. The old one must live until the held
    // action has been stopped on it, so its release comes last.
    forcedTarget->retain();
    forcedTarget->markLinked();
    // The held action must not go on working on a node this action may have kept alive.
    if (_action->getTarget() == _forcedTarget)
        _action->stop();
    _forcedTarget->release();
    _forcedTarget = forcedTarget;
}

TargetedAction* TargetedAction::clone() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return create(_forcedTarget, _action->clone());
}

TargetedAction* TargetedAction::reverse() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return create(_forcedTarget, _action->reverse());
}

void TargetedAction::startWithTarget(Node* target)
{
    // The base class records this action's own target, which isRunningOnStartTarget in update
    // relies on.
    ActionInterval::startWithTarget(target);
    if (ActionNesting nesting; nesting)
        _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop()
{
    if (ActionNesting nesting; nesting)
        _action->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float time)
{
    if (ActionNesting nesting; nesting && isRunningOnStartTarget())
        _action->update(time);
}

} // namespace tesmo
