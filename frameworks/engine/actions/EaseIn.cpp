/*
 * Drives the inner action along t^rate, with the rate checked at creation.
 */
#include "actions/EaseIn.h"

#include "actions/ActionParameter.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    EaseIn* ease = created(new EaseIn(), action);
    // A refused rate leaves the ease usable at rate 1.
    if (ease != nullptr && ActionParameter::acceptRate(rate, "EaseIn::create"))
        ease->_rate = rate;
    return ease;
}

EaseIn* EaseIn::clone() const
{
    return over<EaseIn>(innerClone(), _rate);
}

EaseIn* EaseIn::reverse() const
{
    // Rate 2 becomes 0.5, so t^2 comes back as t^0.5.
    return over<EaseIn>(innerReverse(), 1.0f / _rate);
}

void EaseIn::update(float time)
{
    updateInner(tweenfunc::easeIn(time, _rate));
}

} // namespace tesmo
