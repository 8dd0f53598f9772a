/*
 * Drives the inner action along the sine-in curve, a gentle start that gathers speed.
 */
#include "actions/EaseSineIn.h"

#include "actions/EaseSineOut.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseSineIn* EaseSineIn::create(ActionInterval* action)
{
    return created(new EaseSineIn(), action);
}

EaseSineIn* EaseSineIn::clone() const
{
    return over<EaseSineIn>(innerClone());
}

ActionEase* EaseSineIn::reverse() const
{
    // EaseSineOut ends gently, so the way back retraces the forward timing.
    return over<EaseSineOut>(innerReverse());
}

void EaseSineIn::update(float time)
{
    updateInner(tweenfunc::sineEaseIn(time));
}

} // namespace tesmo
