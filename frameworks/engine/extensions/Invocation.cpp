/*
 * Binds a target object to a member function and an event, so that a later call needs only the
 * sender; what create returns is autoreleased, so a caller that keeps it must retain it.
 */
#include "extensions/Invocation.h"

namespace tesmo::extension
{

Invocation* Invocation::create(Ref* target, ControlHandler action, ControlEventType controlEvent)
{
    auto* invocation = new Invocation(target, action, controlEvent);
    invocation->autorelease();
    return invocation;
}

Invocation::Invocation(Ref* target, ControlHandler action, ControlEventType controlEvent)
    : _target(target), _action(action), _controlEvent(controlEvent)
{
}

void Invocation::invoke(Ref* sender)
{
    if (_target != nullptr && _action != nullptr)
        (_target->*_action)(sender, _controlEvent);
}

} // namespace tesmo::extension
