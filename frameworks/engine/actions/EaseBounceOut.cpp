/*
 * Drives the inner action through the bounce-out curve and pairs with EaseBounceIn for reversal.
 */
#include "actions/EaseBounceOut.h"

#include "actions/EaseBounceIn.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseBounceOut* EaseBounceOut::create(ActionInterval* action)
{
    return created(new EaseBounceOut(), action);
}

EaseBounceOut* EaseBounceOut::clone() const
{
    return over<EaseBounceOut>(innerClone());
}

ActionEase* EaseBounceOut::reverse() const
{
    // Played backwards, an out curve is the in curve, hence the class swap.
    return over<EaseBounceIn>(innerReverse());
}

void EaseBounceOut::update(float time)
{
    updateInner(tweenfunc::bounceEaseOut(time));
}

} // namespace tesmo
