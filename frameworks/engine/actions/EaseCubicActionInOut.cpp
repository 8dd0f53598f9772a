/*
 * Hands the inner action cubic in-out time, gentle at both ends and fastest midway.
 */
#include "actions/EaseCubicActionInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseCubicActionInOut* EaseCubicActionInOut::create(ActionInterval* action)
{
    return created(new EaseCubicActionInOut(), action);
}

EaseCubicActionInOut* EaseCubicActionInOut::clone() const
{
    return over<EaseCubicActionInOut>(innerClone());
}

EaseCubicActionInOut* EaseCubicActionInOut::reverse() const
{
    // Reversing only the inner action is enough when the curve is symmetric about its middle.
    return over<EaseCubicActionInOut>(innerReverse());
}

void EaseCubicActionInOut::update(float time)
{
    updateInner(tweenfunc::cubicEaseInOut(time));
}

} // namespace tesmo
