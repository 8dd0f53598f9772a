/*
 * Drives the inner action along the exponential in-out curve, nearly still at both ends.
 */
#include "actions/EaseExponentialInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action)
{
    return created(new EaseExponentialInOut(), action);
}

EaseExponentialInOut* EaseExponentialInOut::clone() const
{
    return over<EaseExponentialInOut>(innerClone());
}

EaseExponentialInOut* EaseExponentialInOut::reverse() const
{
    // The two halves of the curve mirror each other, so the same class serves the way back.
    return over<EaseExponentialInOut>(innerReverse());
}

void EaseExponentialInOut::update(float time)
{
    updateInner(tweenfunc::expoEaseInOut(time));
}

} // namespace tesmo
