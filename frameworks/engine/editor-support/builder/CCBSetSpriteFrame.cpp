/*
 * Implements an instant action that puts a retained sprite frame on its target, provided the
 * target is a sprite.
 */
#include "editor-support/builder/CCBSetSpriteFrame.h"

#include "core/Log.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"

namespace builder
{

CCBSetSpriteFrame* CCBSetSpriteFrame::create(tesmo::SpriteFrame* spriteFrame)
{
    auto* action = new CCBSetSpriteFrame();
    action->_spriteFrame = spriteFrame;
    // This reference is paired with the release in the destructor; a clone goes through create and
    // so takes its own.
    if (spriteFrame != nullptr)
        spriteFrame->retain();
    action->autorelease();
    return action;
}

CCBSetSpriteFrame::~CCBSetSpriteFrame()
{
    if (_spriteFrame != nullptr)
        _spriteFrame->release();
}

CCBSetSpriteFrame* CCBSetSpriteFrame::clone() const
{
    return create(_spriteFrame);
}

CCBSetSpriteFrame* CCBSetSpriteFrame::reverse() const
{
    // The frame shown before is not recorded, so the reverse sets the same frame again.
    return clone();
}

void CCBSetSpriteFrame::update(float /*time*/)
{
    if (_spriteFrame == nullptr || !isRunningOnStartTarget())
        return;
    auto* sprite = dynamic_cast<tesmo::Sprite*>(_target);
    if (sprite == nullptr)
    {
        tesmo::log("CCBSetSpriteFrame: the target is no sprite; its frame is left as it is");
        return;
    }
    sprite->setSpriteFrame(_spriteFrame);
}

} // namespace builder
