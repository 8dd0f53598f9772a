/*
 * Pairs a sprite frame with its delay and user information, holding one reference to the sprite
 * frame until it is replaced or the object dies.
 */
#include "sprites-text-menus/AnimationFrame.h"

#include "sprites-text-menus/SpriteFrame.h"

namespace tesmo
{

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    auto* frame = new AnimationFrame();
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

AnimationFrame::AnimationFrame() = default;

AnimationFrame::~AnimationFrame()
{
    if (_spriteFrame != nullptr)
        _spriteFrame->release();
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame)
{
    // Retaining before releasing keeps the sprite frame alive when the same one is set again and
    // this object holds its last reference.
    if (frame != nullptr)
        frame->retain();
    if (_spriteFrame != nullptr)
        _spriteFrame->release();
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const
{
    // A missing sprite frame stays missing in the copy.
    return create(_spriteFrame != nullptr ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

} // namespace tesmo
