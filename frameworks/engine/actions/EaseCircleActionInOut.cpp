/*
 * Feeds the inner action time bent by the circular in-out curve, slow at both ends.
 */
#include "actions/EaseCircleActionInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseCircleActionInOut* EaseCircleActionInOut::create(ActionInterval* action)
{
    return created(new EaseCircleActionInOut(), action);
}

EaseCircleActionInOut* EaseCircleActionInOut::clone() const
{
    return over<EaseCircleActionInOut>(innerClone());
}

EaseCircleActionInOut* EaseCircleActionInOut::reverse() const
{
    // Slow-fast-slow reads the same in both directions, so no partner class is needed.
    return over<EaseCircleActionInOut>(innerReverse());
}

void EaseCircleActionInOut::update(float time)
{
    updateInner(tweenfunc::circEaseInOut(time));
}

} // namespace tesmo
