#include "actions/FadeIn.h"

#include "actions/FadeOut.h"

namespace tesmo
{

FadeIn* FadeIn::create(float duration)
{
    auto* action = new FadeIn();
    action->initWithDuration(duration, 255);
    action->autorelease();
    return action;
}

FadeIn::~FadeIn()
{
    if (_reverseAction != nullptr)
        _reverseAction->release();
}

void FadeIn::setReverseAction(FadeTo* partner)
{
    if (partner == _reverseAction)
        return;
    if (partner != nullptr)
        partner->retain();
    if (_reverseAction != nullptr)
        _reverseAction->release();
    _reverseAction = partner;
}

FadeIn* FadeIn::clone() const
{
    return create(_duration);
}

FadeTo* FadeIn::reverse() const
{
    auto* back = FadeOut::create(_duration);
    back->setReverseAction(const_cast<FadeIn*>(this));
    return back;
}

void FadeIn::startWithTarget(Node* target)
{
    _toOpacity = _reverseAction != nullptr ? _reverseAction->_fromOpacity : 255;
    FadeTo::startWithTarget(target);
}

} // namespace tesmo
