/*
 * Builds frame animations from sprite frames, image files, textures or ready animation frames, and
 * keeps the total of delay units that the duration is computed from. Sprite frames are added
 * through addSpriteFrame at one unit each, while ready animation frames bring their own units. The
 * factories return autoreleased objects, so a caller that keeps one must retain it.
 */
#include "sprites-text-menus/Animation.h"

#include "core/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/SpriteFrame.h"

namespace tesmo
{

Animation* Animation::create()
{
    auto* animation = new Animation();
    animation->init();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    auto* animation = new Animation();
    animation->initWithSpriteFrames(frames, delay, loops);
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames, float delayPerUnit,
                             unsigned int loops)
{
    auto* animation = new Animation();
    animation->initWithAnimationFrames(arrayOfAnimationFrameNames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

Animation::Animation() = default;
Animation::~Animation() = default;

bool Animation::init()
{
    // The field itself starts at 0, so an empty animation gets its single loop from here.
    _loops = 1;
    _delayPerUnit = 0.0f;
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    _delayPerUnit = delay;
    _loops = loops;
    // Going through addSpriteFrame skips null entries and keeps the total in step with the frames.
    for (SpriteFrame* frame : frames)
        addSpriteFrame(frame);
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        unsigned int loops)
{
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    _frames = frames;
    // Adds to the total, which is 0 in a new object: frames of 1, 2 and 0.5 units give 3.5.
    for (AnimationFrame* frame : frames)
        _totalDelayUnits += frame->getDelayUnits();
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    // An empty frame would show nothing for its whole delay.
    if (frame == nullptr)
        return;
    _frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
    _totalDelayUnits += 1.0f;
}

void Animation::addSpriteFrameWithFile(const std::string& filename)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(filename) : nullptr;
    if (texture == nullptr)
        return;
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect)
{
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

Animation* Animation::clone() const
{
    // The copy's total is summed anew from the frames, so it can differ from this one's after
    // setFrames.
    Animation* copy = create(_frames, _delayPerUnit, _loops);
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    return copy;
}

} // namespace tesmo
