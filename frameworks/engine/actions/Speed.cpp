/*
 * Wraps an interval action and forwards start, stop and step to it, multiplying the frame time on
 * the way. The wrapper has no clock of its own, so being done is the inner action's answer. It
 * retains the inner action for as long as it is set, and each forwarding call first asks the
 * nesting guard.
 */
#include "actions/Speed.h"

#include "actions/ActionNesting.h"
#include "core/DeferredRelease.h"

#include "actions/ActionInterval.h"
#include "core/Log.h"
#include "core/TimeFactor.h"

namespace tesmo
{

Speed* Speed::create(ActionInterval* action, float speed)
{
    if (action == nullptr || !TimeFactor::accept(speed, "Speed::create"))
        return nullptr;
    auto* wrapper = new Speed();
    action->retain();
    wrapper->_innerAction = action;
    wrapper->_speed = speed;
    wrapper->autorelease();
    return wrapper;
}

Speed::~Speed()
{
    if (_innerAction != nullptr)
        DeferredRelease::release(_innerAction);
}

void Speed::setSpeed(float speed)
{
    if (TimeFactor::accept(speed, "Speed::setSpeed"))
        _speed = speed;
}

void Speed::setInnerAction(ActionInterval* action)
{
    if (action == nullptr || action == _innerAction)
        return;
    // Such an action would form a loop of retains that keeps both alive for good, so the current
    // inner action stays.
    if (action->holds(this))
    {
        log("Speed: an inner action that holds the speed action itself is refused");
        return;
    }
    // Held before the old one goes, which may be all that keeps the new one alive.
    action->retain();
    action->markLinked();
    _innerAction->release();
    _innerAction = action;
}

void Speed::appendHeldActions(std::vector<const Action*>& held) const
{
    held.push_back(_innerAction);
}

Speed* Speed::clone() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    // A null clone is passed on as null, because create refuses a null action.
    return create(_innerAction->clone(), _speed);
}

Speed* Speed::reverse() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return create(_innerAction->reverse(), _speed);
}

bool Speed::isDone() const
{
    ActionNesting nesting;
    // Answers done when the nesting guard refuses, as the inner action is not asked then.
    return !nesting || _innerAction->isDone();
}

void Speed::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    if (ActionNesting nesting; nesting)
        _innerAction->startWithTarget(target);
}

void Speed::stop()
{
    if (ActionNesting nesting; nesting)
        _innerAction->stop();
    Action::stop();
}

void Speed::step(float dt)
{
    // At speed 2 a frame of 0.1 seconds advances the inner action by 0.2; at 0.5 by 0.05.
    if (ActionNesting nesting; nesting && isRunningOnStartTarget())
        _innerAction->step(dt * _speed);
}

} // namespace tesmo
