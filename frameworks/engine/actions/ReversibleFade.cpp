/*
 * Picks the opacity to fade to at each start, then leaves the fading to FadeTo. The partner is
 * retained while set, and one that holds this fade is refused, as the two would keep each other
 * alive.
 */
#include "actions/ReversibleFade.h"

#include "core/DeferredRelease.h"
#include "core/Log.h"

namespace tesmo
{

ReversibleFade::~ReversibleFade()
{
    DeferredRelease::release(_reverseAction);
}

void ReversibleFade::setReverseAction(FadeTo* partner)
{
    if (partner == _reverseAction)
        return;
    if (partner != nullptr && partner->holds(this))
    {
        log("FadeIn/FadeOut: a reverse action that holds the fade itself is refused");
        return;
    }
    if (partner != nullptr)
        partner->retain();
    if (_reverseAction != nullptr)
        _reverseAction->release();
    _reverseAction = partner;
}

void ReversibleFade::startWithTarget(Node* target)
{
    // Chosen before the base class starts, and at every start, so a changed start opacity in the
    // partner is followed.
    _toOpacity = _reverseAction != nullptr ? _reverseAction->_fromOpacity : _endOpacity;
    FadeTo::startWithTarget(target);
}

} // namespace tesmo
