#include "actions/ActionEase.h"

namespace tesmo
{

ActionEase::~ActionEase()
{
    if (_inner != nullptr)
        _inner->release();
}

bool ActionEase::initWithAction(ActionInterval* action)
{
    // An ease over itself, or over an action that holds it, would keep itself alive.
    if (action == nullptr || action->holds(this) || !ActionInterval::initWithDuration(action->getDuration()))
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
    _inner->startWithTarget(target);
}

void ActionEase::stop()
{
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
    return _inner->clone();
}

ActionInterval* ActionEase::innerReverse() const
{
    return _inner->reverse();
}

void ActionEase::updateInner(float easedTime)
{
    if (isRunningOnStartTarget())
        _inner->update(easedTime);
}

} // namespace tesmo
