/*
 * Remaps time through the sine in-out curve before it reaches the inner action. The curve is
 * symmetric, so the reverse keeps the same easing type.
 */
#include "actions/EaseSineInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseSineInOut* EaseSineInOut::create(ActionInterval* action)
{
    return created(new EaseSineInOut(), action);
}

EaseSineInOut* EaseSineInOut::clone() const
{
    return over<EaseSineInOut>(innerClone());
}

EaseSineInOut* EaseSineInOut::reverse() const
{
    return over<EaseSineInOut>(innerReverse());
}

void EaseSineInOut::update(float time)
{
    updateInner(tweenfunc::sineEaseInOut(time));
}

} // namespace tesmo
