/*
 * Drives the inner action along the exponential-in curve, with EaseExponentialOut as its
 * counterpart for reversal.
 */
#include "actions/EaseExponentialIn.h"

#include "actions/EaseExponentialOut.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action)
{
    return created(new EaseExponentialIn(), action);
}

EaseExponentialIn* EaseExponentialIn::clone() const
{
    return over<EaseExponentialIn>(innerClone());
}

ActionEase* EaseExponentialIn::reverse() const
{
    // The swap mirrors the timing: a slow start forwards becomes a slow finish on the way back.
    return over<EaseExponentialOut>(innerReverse());
}

void EaseExponentialIn::update(float time)
{
    updateInner(tweenfunc::expoEaseIn(time));
}

} // namespace tesmo
