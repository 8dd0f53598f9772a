/*
 * Switches the picture of a sprite node when the key frame is entered; there is no tweening, so
 * the next frame is ignored. A node that is no sprite is left unchanged.
 */
#include "editor-support/studio/timeline/TextureFrame.h"

#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrameCache.h"

namespace studio::timeline
{

TextureFrame* TextureFrame::create()
{
    auto* frame = new TextureFrame();
    frame->autorelease();
    return frame;
}

void TextureFrame::setNode(tesmo::Node* node)
{
    Frame::setNode(node);
}

tesmo::Sprite* TextureFrame::sprite() const
{
    return dynamic_cast<tesmo::Sprite*>(getNode());
}

void TextureFrame::onEnter(Frame* /*nextFrame*/)
{
    tesmo::Sprite* target = sprite();
    if (target == nullptr)
        return;
    // The sprite frame cache is asked first, so a cached frame wins over an image file of the same
    // name.
    if (tesmo::SpriteFrame* spriteFrame = tesmo::SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName))
        target->setSpriteFrame(spriteFrame);
    else
        target->setTexture(_textureName);
}

Frame* TextureFrame::clone()
{
    TextureFrame* frame = create();
    frame->setTextureName(_textureName);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
