/*
 * Bends the progress through backEaseInOut before the inner action sees it; reverse keeps this
 * class and turns only the inner action around.
 */
#include "actions/EaseBackInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseBackInOut* EaseBackInOut::create(ActionInterval* action)
{
    return created(new EaseBackInOut(), action);
}

EaseBackInOut* EaseBackInOut::clone() const
{
    return over<EaseBackInOut>(innerClone());
}

EaseBackInOut* EaseBackInOut::reverse() const
{
    return over<EaseBackInOut>(innerReverse());
}

void EaseBackInOut::update(float time)
{
    updateInner(tweenfunc::backEaseInOut(time));
}

} // namespace tesmo
