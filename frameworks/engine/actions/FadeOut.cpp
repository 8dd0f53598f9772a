#include "actions/FadeOut.h"

#include "actions/FadeIn.h"

namespace tesmo
{

FadeOut* FadeOut::create(float duration)
{
    auto* action = new FadeOut();
    action->initWithDuration(duration, 0);
    action->autorelease();
    return action;
}

FadeOut::~FadeOut()
{
    if (_reverseAction != nullptr)
        _reverseAction->release();
}

void FadeOut::setReverseAction(FadeTo* partner)
{
    if (partner == _reverseAction)
        return;
    if (partner != nullptr)
        partner->retain();
    if (_reverseAction != nullptr)
        _reverseAction->release();
    _reverseAction = partner;
}

FadeOut* FadeOut::clone() const
{
    return create(_duration);
}

FadeTo* FadeOut::reverse() const
{
    auto* back = FadeIn::create(_duration);
    back->setReverseAction(const_cast<FadeOut*>(this));
    return back;
}

void FadeOut::startWithTarget(Node* target)
{
    _toOpacity = _reverseAction != nullptr ? _reverseAction->_fromOpacity : 0;
    FadeTo::startWithTarget(target);
}

} // namespace tesmo
