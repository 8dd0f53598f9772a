#include "actions/ActionEase.h"

#include "actions/ActionNesting.h"
#include "core/DeferredRelease.h"

namespace tesmo
{

ActionEase::~ActionEase()
{
    if (_inner != nullptr)
        DeferredRelease::release(_inner);
}

bool ActionEase::initWithAction(ActionInterval* action)
{
    // An ease over itself, or over an action that holds it, would keep itself alive. A new ease,
    // held by its maker alone, cannot be held by the action: walking the inner chain for it would
    // make each level of a nest of eases cost the levels below it.
    const bool mayBeHeld = getReferenceCount() > 1;
    if (action == nullptr || action == this || (mayBeHeld && action->holds(this)) ||
        !ActionInterval::initWithDuration(action->getDuration()))
        return false;
    action->retain();
    if (_inner != nullptr)
        _inner->release();
    _inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (ActionNesting nesting; nesting)
        _inner->startWithTarget(target);
}

void ActionEase::stop()
{
    if (ActionNesting nesting; nesting)
        _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float time)
{
    updateInner(time);
}

ActionInterval* ActionEase::getInnerAction()
{
    return _inner;
}

ActionInterval* ActionEase::innerClone() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return _inner->clone();
}

ActionInterval* ActionEase::innerReverse() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return _inner->reverse();
}

void ActionEase::updateInner(float easedTime)
{
    if (ActionNesting nesting; nesting && isRunningOnStartTarget())
        _inner->update(easedTime);
}

} // namespace tesmo
