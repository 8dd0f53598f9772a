/*
 * Paces the inner action by quintic in-out time, packing most of the movement around the middle.
 */
#include "actions/EaseQuinticActionInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuinticActionInOut* EaseQuinticActionInOut::create(ActionInterval* action)
{
    return created(new EaseQuinticActionInOut(), action);
}

EaseQuinticActionInOut* EaseQuinticActionInOut::clone() const
{
    return over<EaseQuinticActionInOut>(innerClone());
}

EaseQuinticActionInOut* EaseQuinticActionInOut::reverse() const
{
    return over<EaseQuinticActionInOut>(innerReverse());
}

void EaseQuinticActionInOut::update(float time)
{
    // A quarter of the time gives 16 * 0.25^5 = 0.015625 on such a curve.
    updateInner(tweenfunc::quintEaseInOut(time));
}

} // namespace tesmo
