/*
 * Runs a stored function from update while the action is on its start target, and retains one
 * extra object for as long as the action holds it. Copies are filled through copyCallbacksOf and
 * keep that object under a reference of their own.
 */
#include "actions/CallFunc.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"

namespace tesmo
{

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    auto* action = new CallFunc();
    action->_function = function;
    action->autorelease();
    return action;
}

CallFunc::~CallFunc()
{
    if (_selectorTarget != nullptr)
        _selectorTarget->release();
}

void CallFunc::execute()
{
    // Calling an empty std::function would throw.
    if (_function)
        _function();
}

void CallFunc::setTargetCallback(Ref* selectorTarget)
{
    if (selectorTarget == _selectorTarget)
        return;
    // Held by itself, or by a target that holds it, the action would never be freed.
    if (selectorTarget != nullptr && StrongHolds::holds(selectorTarget, this))
    {
        log("CallFunc::setTargetCallback: a callback target that is or holds the action is refused");
        return;
    }
    // The new object is retained before the old one is released, in case the old one held the last
    // reference to it.
    if (selectorTarget != nullptr)
    {
        selectorTarget->retain();
        selectorTarget->markLinked();
    }
    if (_selectorTarget != nullptr)
        _selectorTarget->release();
    _selectorTarget = selectorTarget;
}

void CallFunc::copyCallbacksOf(const CallFunc& other)
{
    _function = other._function;
    setTargetCallback(other._selectorTarget);
}

CallFunc* CallFunc::clone() const
{
    auto* action = new CallFunc();
    action->copyCallbacksOf(*this);
    action->autorelease();
    return action;
}

CallFunc* CallFunc::reverse() const
{
    // clone is virtual, so a derived action that overrides it reverses to its own kind.
    return clone();
}

void CallFunc::update(float /*time*/)
{
    if (isRunningOnStartTarget())
        execute();
}

} // namespace tesmo
