/*
 * Paces the inner action by quartic-in time, holding it back for much of the run.
 */
#include "actions/EaseQuarticActionIn.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuarticActionIn* EaseQuarticActionIn::create(ActionInterval* action)
{
    return created(new EaseQuarticActionIn(), action);
}

EaseQuarticActionIn* EaseQuarticActionIn::clone() const
{
    return over<EaseQuarticActionIn>(innerClone());
}

EaseQuarticActionIn* EaseQuarticActionIn::reverse() const
{
    return over<EaseQuarticActionIn>(innerReverse());
}

void EaseQuarticActionIn::update(float time)
{
    // On a quartic-in curve, half time gives just 0.5^4 = 0.0625.
    updateInner(tweenfunc::quartEaseIn(time));
}

} // namespace tesmo
