/*
 * Remaps time through the sine-out curve before it reaches the inner action. Sine-out run
 * backwards is sine-in, so the reverse changes easing type.
 */
#include "actions/EaseSineOut.h"

#include "actions/EaseSineIn.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseSineOut* EaseSineOut::create(ActionInterval* action)
{
    return created(new EaseSineOut(), action);
}

EaseSineOut* EaseSineOut::clone() const
{
    return over<EaseSineOut>(innerClone());
}

ActionEase* EaseSineOut::reverse() const
{
    return over<EaseSineIn>(innerReverse());
}

void EaseSineOut::update(float time)
{
    updateInner(tweenfunc::sineEaseOut(time));
}

} // namespace tesmo
