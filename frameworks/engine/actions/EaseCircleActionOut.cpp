/*
 * Feeds the inner action circular-out time, quick at first and slowing towards the end.
 */
#include "actions/EaseCircleActionOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseCircleActionOut* EaseCircleActionOut::create(ActionInterval* action)
{
    return created(new EaseCircleActionOut(), action);
}

EaseCircleActionOut* EaseCircleActionOut::clone() const
{
    return over<EaseCircleActionOut>(innerClone());
}

EaseCircleActionOut* EaseCircleActionOut::reverse() const
{
    // The reversed action is quick first too, so it doesn't retrace the forward timing.
    return over<EaseCircleActionOut>(innerReverse());
}

void EaseCircleActionOut::update(float time)
{
    updateInner(tweenfunc::circEaseOut(time));
}

} // namespace tesmo
