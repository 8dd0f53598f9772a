/*
 * Builds a fade in whose reverse is a fade out of equal length that gets this action as its
 * partner.
 */
#include "actions/FadeIn.h"

#include "actions/FadeOut.h"

namespace tesmo
{

FadeIn* FadeIn::create(float duration)
{
    auto* action = new FadeIn();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const
{
    return create(_duration);
}

FadeTo* FadeIn::reverse() const
{
    auto* back = FadeOut::create(_duration);
    // The cast is needed because reverse is const while the partner is passed as non-const.
    back->setReverseAction(const_cast<FadeIn*>(this));
    return back;
}

} // namespace tesmo
