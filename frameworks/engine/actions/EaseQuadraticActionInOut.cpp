/*
 * Paces the inner action by quadratic in-out time, speeding up to the middle and slowing after it.
 */
#include "actions/EaseQuadraticActionInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuadraticActionInOut* EaseQuadraticActionInOut::create(ActionInterval* action)
{
    return created(new EaseQuadraticActionInOut(), action);
}

EaseQuadraticActionInOut* EaseQuadraticActionInOut::clone() const
{
    return over<EaseQuadraticActionInOut>(innerClone());
}

EaseQuadraticActionInOut* EaseQuadraticActionInOut::reverse() const
{
    return over<EaseQuadraticActionInOut>(innerReverse());
}

void EaseQuadraticActionInOut::update(float time)
{
    // A quarter of the time gives 2 * 0.25^2 = 0.125 on such a curve.
    updateInner(tweenfunc::quadraticInOut(time));
}

} // namespace tesmo
