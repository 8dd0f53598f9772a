/*
 * Paces the inner action by quadratic-out time, fast at the start and easing to a stop.
 */
#include "actions/EaseQuadraticActionOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuadraticActionOut* EaseQuadraticActionOut::create(ActionInterval* action)
{
    return created(new EaseQuadraticActionOut(), action);
}

EaseQuadraticActionOut* EaseQuadraticActionOut::clone() const
{
    return over<EaseQuadraticActionOut>(innerClone());
}

EaseQuadraticActionOut* EaseQuadraticActionOut::reverse() const
{
    return over<EaseQuadraticActionOut>(innerReverse());
}

void EaseQuadraticActionOut::update(float time)
{
    // On a quadratic-out curve, half time gives 1 - 0.5^2 = 0.75.
    updateInner(tweenfunc::quadraticOut(time));
}

} // namespace tesmo
