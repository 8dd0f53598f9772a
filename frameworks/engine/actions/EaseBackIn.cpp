/*
 * Bends the progress through backEaseIn before the inner action sees it.
 */
#include "actions/EaseBackIn.h"

#include "actions/EaseBackOut.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseBackIn* EaseBackIn::create(ActionInterval* action)
{
    return created(new EaseBackIn(), action);
}

EaseBackIn* EaseBackIn::clone() const
{
    return over<EaseBackIn>(innerClone());
}

// Returns the common base type because the opposite ease is not an EaseBackIn.
ActionEase* EaseBackIn::reverse() const
{
    return over<EaseBackOut>(innerReverse());
}

void EaseBackIn::update(float time)
{
    updateInner(tweenfunc::backEaseIn(time));
}

} // namespace tesmo
