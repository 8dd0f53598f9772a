/*
 * Drives the inner action with time bent through the bounce in-out curve.
 */
#include "actions/EaseBounceInOut.h"

#include "actions/TweenFunction.h"

namespace tesmo
{

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action)
{
    return created(new EaseBounceInOut(), action);
}

EaseBounceInOut* EaseBounceInOut::clone() const
{
    return over<EaseBounceInOut>(innerClone());
}

EaseBounceInOut* EaseBounceInOut::reverse() const
{
    // A curve mirrored about its middle reverses into itself, so the class stays.
    return over<EaseBounceInOut>(innerReverse());
}

void EaseBounceInOut::update(float time)
{
    updateInner(tweenfunc::bounceEaseInOut(time));
}

} // namespace tesmo
