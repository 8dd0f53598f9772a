#include "actions/ReverseTime.h"

namespace tesmo
{

ReverseTime* ReverseTime::create(FiniteTimeAction* action)
{
    FiniteTimeAction* copy = action != nullptr ? action->clone() : nullptr;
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
        _other->release();
}

ReverseTime* ReverseTime::clone() const
{
    return create(_other);
}

ActionInterval* ReverseTime::reverse() const
{
    if (dynamic_cast<ActionInterval*>(_other) != nullptr)
        return static_cast<ActionInterval*>(_other->clone());
    return create(const_cast<ReverseTime*>(this));
}

void ReverseTime::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _other->startWithTarget(target);
}

void ReverseTime::stop()
{
    _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float time)
{
    if (isRunningOnStartTarget())
        _other->update(1.0f - time);
}

} // namespace tesmo
