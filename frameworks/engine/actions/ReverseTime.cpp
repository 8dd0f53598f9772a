/*
 * Drives a private copy of an action with mirrored progress, so the copy begins at its end and
 * works back. Starting and stopping are passed on to the copy, and the nesting guard cuts off
 * chains of held actions that go too deep.
 */
#include "actions/ReverseTime.h"

#include "actions/ActionNesting.h"
#include "core/DeferredRelease.h"

namespace tesmo
{

ReverseTime* ReverseTime::create(FiniteTimeAction* action)
{
    ActionNesting nesting;
    // Working on a clone leaves the run state of the caller's action alone.
    FiniteTimeAction* copy = nesting && action != nullptr ? action->clone() : nullptr;
    if (copy == nullptr)
        return nullptr;
    auto* reversed = new ReverseTime();
    reversed->initWithDuration(action->getDuration());
    copy->retain();
    reversed->_other = copy;
    reversed->autorelease();
    return reversed;
}

ReverseTime::~ReverseTime()
{
    if (_other != nullptr)
        DeferredRelease::release(_other);
}

ReverseTime* ReverseTime::clone() const
{
    return create(_other);
}

ActionInterval* ReverseTime::reverse() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    if (dynamic_cast<ActionInterval*>(_other) != nullptr)
        return static_cast<ActionInterval*>(_other->clone());
    // Two mirrorings cancel out: progress 0.25 becomes 0.75 and then 0.25 again. The const_cast
    // only satisfies the parameter type, as create clones what it is given.
    return create(const_cast<ReverseTime*>(this));
}

void ReverseTime::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (ActionNesting nesting; nesting)
        _other->startWithTarget(target);
}

void ReverseTime::stop()
{
    if (ActionNesting nesting; nesting)
        _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float time)
{
    if (ActionNesting nesting; nesting && isRunningOnStartTarget())
        _other->update(1.0f - time);
}

} // namespace tesmo
