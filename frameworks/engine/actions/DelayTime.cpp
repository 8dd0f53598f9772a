/*
 * Takes up time without touching the target: update does nothing, so the reverse is simply another
 * delay of equal length.
 */
#include "actions/DelayTime.h"

namespace tesmo
{

DelayTime* DelayTime::create(float duration)
{
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const
{
    return create(_duration);
}

DelayTime* DelayTime::reverse() const
{
    return create(_duration);
}

void DelayTime::update(float /*time*/) {}

} // namespace tesmo
