/*
 * Hands the inner action cubic-out time, so most of its movement falls early.
 */
#include "actions/EaseCubicActionOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseCubicActionOut* EaseCubicActionOut::create(ActionInterval* action)
{
    return created(new EaseCubicActionOut(), action);
}

EaseCubicActionOut* EaseCubicActionOut::clone() const
{
    return over<EaseCubicActionOut>(innerClone());
}

EaseCubicActionOut* EaseCubicActionOut::reverse() const
{
    // Forward and reversed runs both rush first and settle last; only the inner action's direction
    // changes.
    return over<EaseCubicActionOut>(innerReverse());
}

void EaseCubicActionOut::update(float time)
{
    updateInner(tweenfunc::cubicEaseOut(time));
}

} // namespace tesmo
