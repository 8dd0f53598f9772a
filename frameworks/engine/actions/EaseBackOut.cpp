/*
 * Bends the progress through backEaseOut before the inner action sees it.
 */
#include "actions/EaseBackOut.h"

#include "actions/EaseBackIn.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseBackOut* EaseBackOut::create(ActionInterval* action)
{
    return created(new EaseBackOut(), action);
}

EaseBackOut* EaseBackOut::clone() const
{
    return over<EaseBackOut>(innerClone());
}

// Returns the common base type because the opposite ease is not an EaseBackOut.
ActionEase* EaseBackOut::reverse() const
{
    return over<EaseBackIn>(innerReverse());
}

void EaseBackOut::update(float time)
{
    updateInner(tweenfunc::backEaseOut(time));
}

} // namespace tesmo
