/*
 * Drives the inner action along a mirrored power curve whose rate is checked at creation.
 */
#include "actions/EaseInOut.h"

#include "actions/ActionParameter.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseInOut* EaseInOut::create(ActionInterval* action, float rate)
{
    EaseInOut* ease = created(new EaseInOut(), action);
    // After a refusal the ease is still returned, with rate 1.
    if (ease != nullptr && ActionParameter::acceptRate(rate, "EaseInOut::create"))
        ease->_rate = rate;
    return ease;
}

EaseInOut* EaseInOut::clone() const
{
    return over<EaseInOut>(innerClone(), _rate);
}

EaseInOut* EaseInOut::reverse() const
{
    // The mirrored curve reverses into itself, so the rate isn't inverted.
    return over<EaseInOut>(innerReverse(), _rate);
}

void EaseInOut::update(float time)
{
    updateInner(tweenfunc::easeInOut(time, _rate));
}

} // namespace tesmo
