/*
 * Drives the inner action along the exponential-out curve, a burst that tails off.
 */
#include "actions/EaseExponentialOut.h"

#include "actions/EaseExponentialIn.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action)
{
    return created(new EaseExponentialOut(), action);
}

EaseExponentialOut* EaseExponentialOut::clone() const
{
    return over<EaseExponentialOut>(innerClone());
}

ActionEase* EaseExponentialOut::reverse() const
{
    // Reversing twice leads back to this class, since EaseExponentialIn swaps the same way.
    return over<EaseExponentialIn>(innerReverse());
}

void EaseExponentialOut::update(float time)
{
    updateInner(tweenfunc::expoEaseOut(time));
}

} // namespace tesmo
