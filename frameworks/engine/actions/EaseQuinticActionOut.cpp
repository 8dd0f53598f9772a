/*
 * Paces the inner action by quintic-out time, with a sharp start and a long slow finish.
 */
#include "actions/EaseQuinticActionOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseQuinticActionOut* EaseQuinticActionOut::create(ActionInterval* action)
{
    return created(new EaseQuinticActionOut(), action);
}

EaseQuinticActionOut* EaseQuinticActionOut::clone() const
{
    return over<EaseQuinticActionOut>(innerClone());
}

EaseQuinticActionOut* EaseQuinticActionOut::reverse() const
{
    return over<EaseQuinticActionOut>(innerReverse());
}

void EaseQuinticActionOut::update(float time)
{
    // On a quintic-out curve, half time gives 1 - 0.5^5 = 0.96875.
    updateInner(tweenfunc::quintEaseOut(time));
}

} // namespace tesmo
