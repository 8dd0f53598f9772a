/*
 * Paces the inner action by quintic-in time, with a long slow start and a sharp finish.
 */
#include "actions/EaseQuinticActionIn.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuinticActionIn* EaseQuinticActionIn::create(ActionInterval* action)
{
    return created(new EaseQuinticActionIn(), action);
}

EaseQuinticActionIn* EaseQuinticActionIn::clone() const
{
    return over<EaseQuinticActionIn>(innerClone());
}

EaseQuinticActionIn* EaseQuinticActionIn::reverse() const
{
    return over<EaseQuinticActionIn>(innerReverse());
}

void EaseQuinticActionIn::update(float time)
{
    // On a quintic-in curve, half time gives just 0.5^5 = 0.03125.
    updateInner(tweenfunc::quintEaseIn(time));
}

} // namespace tesmo
