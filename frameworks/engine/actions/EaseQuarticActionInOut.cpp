/*
 * Paces the inner action by quartic in-out time, with soft ends and a quick middle.
 */
#include "actions/EaseQuarticActionInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuarticActionInOut* EaseQuarticActionInOut::create(ActionInterval* action)
{
    return created(new EaseQuarticActionInOut(), action);
}

EaseQuarticActionInOut* EaseQuarticActionInOut::clone() const
{
    return over<EaseQuarticActionInOut>(innerClone());
}

EaseQuarticActionInOut* EaseQuarticActionInOut::reverse() const
{
    return over<EaseQuarticActionInOut>(innerReverse());
}

void EaseQuarticActionInOut::update(float time)
{
    // A quarter of the time gives 8 * 0.25^4 = 0.03125 on such a curve.
    updateInner(tweenfunc::quartEaseInOut(time));
}

} // namespace tesmo
