/*
 * Paces the inner action by quadratic-in time, a steady build-up of speed from a standstill.
 */
#include "actions/EaseQuadraticActionIn.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuadraticActionIn* EaseQuadraticActionIn::create(ActionInterval* action)
{
    return created(new EaseQuadraticActionIn(), action);
}

EaseQuadraticActionIn* EaseQuadraticActionIn::clone() const
{
    return over<EaseQuadraticActionIn>(innerClone());
}

EaseQuadraticActionIn* EaseQuadraticActionIn::reverse() const
{
    return over<EaseQuadraticActionIn>(innerReverse());
}

void EaseQuadraticActionIn::update(float time)
{
    // On a quadratic-in curve, half time gives 0.5^2 = 0.25 of the inner action.
    updateInner(tweenfunc::quadraticIn(time));
}

} // namespace tesmo
