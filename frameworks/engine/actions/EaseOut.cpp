/*
 * Drives the inner action along t^(1/rate), the rate being checked at creation.
 */
#include "actions/EaseOut.h"

#include "actions/ActionParameter.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    EaseOut* ease = created(new EaseOut(), action);
    // The null test must precede the write to the ease.
    if (ease != nullptr && ActionParameter::acceptRate(rate, "EaseOut::create"))
        ease->_rate = rate;
    return ease;
}

EaseOut* EaseOut::clone() const
{
    return over<EaseOut>(innerClone(), _rate);
}

EaseOut* EaseOut::reverse() const
{
    // Rate 2 becomes 0.5, which turns t^0.5 into t^2.
    return over<EaseOut>(innerReverse(), 1.0f / _rate);
}

void EaseOut::update(float time)
{
    updateInner(tweenfunc::easeOut(time, _rate));
}

} // namespace tesmo
