/*
 * Paces the inner action by quartic-out time, covering much of the way early on.
 */
#include "actions/EaseQuarticActionOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuarticActionOut* EaseQuarticActionOut::create(ActionInterval* action)
{
    return created(new EaseQuarticActionOut(), action);
}

EaseQuarticActionOut* EaseQuarticActionOut::clone() const
{
    return over<EaseQuarticActionOut>(innerClone());
}

EaseQuarticActionOut* EaseQuarticActionOut::reverse() const
{
    return over<EaseQuarticActionOut>(innerReverse());
}

void EaseQuarticActionOut::update(float time)
{
    // On a quartic-out curve, half time gives 1 - 0.5^4 = 0.9375.
    updateInner(tweenfunc::quartEaseOut(time));
}

} // namespace tesmo
