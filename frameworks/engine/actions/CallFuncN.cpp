/*
 * Passes the action's target to a stored function. The inherited update gets here through the
 * virtual execute, so the base class's own function is copied along but not called by this class.
 */
#include "actions/CallFuncN.h"

namespace tesmo
{

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    auto* action = new CallFuncN();
    action->_functionN = function;
    action->autorelease();
    return action;
}

void CallFuncN::execute()
{
    if (_functionN)
        _functionN(_target);
}

void CallFuncN::copyCallbacksOf(const CallFuncN& other)
{
    CallFunc::copyCallbacksOf(other);
    _functionN = other._functionN;
}

CallFuncN* CallFuncN::clone() const
{
    auto* action = new CallFuncN();
    action->copyCallbacksOf(*this);
    action->autorelease();
    return action;
}

} // namespace tesmo
