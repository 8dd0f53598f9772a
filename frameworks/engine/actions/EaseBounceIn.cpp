/*
 * Bends the progress through bounceEaseIn before the inner action sees it.
 */
#include "actions/EaseBounceIn.h"

#include "actions/EaseBounceOut.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseBounceIn* EaseBounceIn::create(ActionInterval* action)
{
    return created(new EaseBounceIn(), action);
}

EaseBounceIn* EaseBounceIn::clone() const
{
    return over<EaseBounceIn>(innerClone());
}

// Returns the common base type because the opposite ease is not an EaseBounceIn.
ActionEase* EaseBounceIn::reverse() const
{
    return over<EaseBounceOut>(innerReverse());
}

void EaseBounceIn::update(float time)
{
    updateInner(tweenfunc::bounceEaseIn(time));
}

} // namespace tesmo
