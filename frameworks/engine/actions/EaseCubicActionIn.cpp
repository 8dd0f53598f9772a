/*
 * Hands the inner action cubic-in time, so most of its movement falls late.
 */
#include "actions/EaseCubicActionIn.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseCubicActionIn* EaseCubicActionIn::create(ActionInterval* action)
{
    return created(new EaseCubicActionIn(), action);
}

EaseCubicActionIn* EaseCubicActionIn::clone() const
{
    return over<EaseCubicActionIn>(innerClone());
}

EaseCubicActionIn* EaseCubicActionIn::reverse() const
{
    return over<EaseCubicActionIn>(innerReverse());
}

void EaseCubicActionIn::update(float time)
{
    // On a cubic-in curve, half time reaches the inner action as 0.5^3 = 0.125.
    updateInner(tweenfunc::cubicEaseIn(time));
}

} // namespace tesmo
