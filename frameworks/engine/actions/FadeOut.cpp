/*
 * Builds a fade out whose reverse is a fade in of equal length that gets this action as its
 * partner.
 */
#include "actions/FadeOut.h"

#include "actions/FadeIn.h"

namespace tesmo
{

FadeOut* FadeOut::create(float duration)
{
    auto* action = new FadeOut();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const
{
    return create(_duration);
}

FadeTo* FadeOut::reverse() const
{
    auto* back = FadeIn::create(_duration);
    // The cast is needed because reverse is const while the partner is passed as non-const.
    back->setReverseAction(const_cast<FadeOut*>(this));
    return back;
}

} // namespace tesmo
