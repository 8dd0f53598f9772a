/*
 * Feeds the inner action circular-in time, which starts slowly and speeds up towards the end.
 */
#include "actions/EaseCircleActionIn.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseCircleActionIn* EaseCircleActionIn::create(ActionInterval* action)
{
    return created(new EaseCircleActionIn(), action);
}

EaseCircleActionIn* EaseCircleActionIn::clone() const
{
    return over<EaseCircleActionIn>(innerClone());
}

EaseCircleActionIn* EaseCircleActionIn::reverse() const
{
    // Only the inner action is reversed, so the way back also starts slowly.
    return over<EaseCircleActionIn>(innerReverse());
}

void EaseCircleActionIn::update(float time)
{
    updateInner(tweenfunc::circEaseIn(time));
}

} // namespace tesmo
