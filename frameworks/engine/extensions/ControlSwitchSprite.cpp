/*
 * Builds the sliding picture of a switch and keeps its parts in place. Initialisation hangs the on
 * and off images, the labels and the thumb under one clipping node, whose stencil uses the mask's
 * texture, and works out the two end positions. From then on one number, the slider position,
 * decides where the parts stand: setSliderXPosition bounds it and has needsLayout place them
 * again, and a tween goes the same way. The parts are also retained in fields beside the child
 * list, so they are reported separately to the walk of holds.
 */
#include "extensions/ControlSwitchSprite.h"

#include "core/Log.h"
#include "extensions/RetainedField.h"
#include "renderer/ClippingNode.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Label.h"

#include <cmath>
#include <vector>

namespace tesmo::extension
{

namespace
{

constexpr float kStencilAlphaThreshold = 0.1f;

// Adds nothing for a holder of another kind, because the cast then gives null.
void appendHeldBySwitchSprite(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* sprite = dynamic_cast<const ControlSwitchSprite*>(holder))
        sprite->appendHeldBesideChildren(held);
}

// The constant exists for its initialiser, which registers the callback without a call from
// elsewhere.
[[maybe_unused]] const bool kSwitchPartsNamed = StrongHolds::addHolderKind(&appendHeldBySwitchSprite);

constexpr const char* kSwitchSpritePartRefused =
    "ControlSwitchSprite: a part that is or holds the switch is refused";

} // namespace

ControlSwitchSprite* ControlSwitchSprite::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                                 Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    auto* sprite = new ControlSwitchSprite();
    if (sprite->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel))
    {
        sprite->autorelease();
        return sprite;
    }
    // Autorelease has not been called yet, so this function still owns the sprite and deletes it
    // itself.
    delete sprite;
    return nullptr;
}

ControlSwitchSprite::ControlSwitchSprite() = default;

ControlSwitchSprite::~ControlSwitchSprite()
{
    dropRetained(_onSprite);
    dropRetained(_offSprite);
    dropRetained(_thumbSprite);
    dropRetained(_onLabel);
    dropRetained(_offLabel);
    dropRetained(_clipperStencil);
    if (_maskTexture != nullptr)
        _maskTexture->release();
}

bool ControlSwitchSprite::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                             Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    if (_switchInitialised || maskSprite == nullptr || maskSprite->getTexture() == nullptr || onSprite == nullptr ||
        offSprite == nullptr || thumbSprite == nullptr)
        return false;
    Texture2D* maskTexture = maskSprite->getTexture();
    // The stencil is a new sprite on the mask's texture, so the caller's mask sprite itself is
    // neither kept nor made a child.
    Sprite* stencil = Sprite::createWithTexture(maskTexture);
    ClippingNode* clipper = ClippingNode::create();
    if (stencil == nullptr || clipper == nullptr || !Sprite::initWithTexture(maskTexture))
        return false;
    // Set only after the checks and creations have succeeded: a refused attempt may be repeated,
    // while a completed one cannot run again and add a second clipper.
    _switchInitialised = true;

    _onPosition = 0.0f;
    // At this offset the thumb's left edge meets x = 0. With an on image 100 wide and a thumb 60
    // wide it is 30 - 100 = -70, and needsLayout then centres the thumb at 100 - 70 = 30.
    _offPosition = thumbSprite->getContentSize().width / 2 - onSprite->getContentSize().width;
    _sliderXPosition = _onPosition;

    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);

    // needsLayout moves the stencil later, so the pointer is kept with a hold of its own.
    setRetained(this, _clipperStencil, stencil, kSwitchSpritePartRefused);
    clipper->setAlphaThreshold(kStencilAlphaThreshold);
    clipper->setStencil(stencil);
    clipper->addChild(onSprite);
    clipper->addChild(offSprite);
    if (onLabel != nullptr)
        clipper->addChild(onLabel);
    if (offLabel != nullptr)
        clipper->addChild(offLabel);
    // Added after the images and labels so that the thumb is drawn over them.
    clipper->addChild(thumbSprite);
    addChild(clipper);

    // Must come before needsLayout, which takes the mask size from this texture.
    setMaskTexture(maskTexture);
    setContentSize(maskTexture->getContentSize());
    needsLayout();
    return true;
}

void ControlSwitchSprite::needsLayout()
{
    // Before initialisation the parts are null and there is nothing to place.
    if (_onSprite == nullptr || _offSprite == nullptr || _thumbSprite == nullptr)
        return;
    const float x = _sliderXPosition;
    const Size onSize = _onSprite->getContentSize();
    const Size offSize = _offSprite->getContentSize();
    const Size maskSize = _maskTexture != nullptr ? _maskTexture->getContentSize() : getContentSize();
    const float thumbWidth = _thumbSprite->getContentSize().width;

    // The images share an edge at on width + x, and the thumb is centred on it. With both images
    // 100 wide, x = 0 puts their centres at 50 and 150 and the thumb at 100; x = -70 gives -20, 80
    // and 30.
    _onSprite->setPosition(Vec2(onSize.width / 2 + x, onSize.height / 2));
    _offSprite->setPosition(Vec2(onSize.width + offSize.width / 2 + x, offSize.height / 2));
    _thumbSprite->setPosition(Vec2(onSize.width + x, maskSize.height / 2));
    if (_clipperStencil != nullptr)
        _clipperStencil->setPosition(Vec2(maskSize.width / 2, maskSize.height / 2));
    if (_onLabel != nullptr)
    {
        // The thumb covers the inner end of each image, so each label moves a sixth of the thumb's
        // width outwards: 10 for a thumb 60 wide.
        _onLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _onLabel->setPosition(Vec2(_onSprite->getPosition().x - thumbWidth / 6, onSize.height / 2));
    }
    if (_offLabel != nullptr)
    {
        _offLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _offLabel->setPosition(Vec2(_offSprite->getPosition().x + thumbWidth / 6, offSize.height / 2));
    }
    setFlippedY(true);
}

void ControlSwitchSprite::updateTweenAction(float value, const std::string& /*key*/)
{
    // Going through the setter bounds the tweened value and lays the parts out at each step.
    setSliderXPosition(value);
}

void ControlSwitchSprite::setSliderXPosition(float sliderXPosition)
{
    // NaN fails both comparisons below and would otherwise be stored and spread to the positions;
    // an infinity is brought to the nearer end instead.
    if (std::isnan(sliderXPosition))
        return;
    if (sliderXPosition <= _offPosition)
        sliderXPosition = _offPosition;
    else if (sliderXPosition >= _onPosition)
        sliderXPosition = _onPosition;
    _sliderXPosition = sliderXPosition;
    needsLayout();
}

float ControlSwitchSprite::getOnSideWidth() const
{
    return _onSprite != nullptr ? _onSprite->getContentSize().width : 0.0f;
}

float ControlSwitchSprite::getOffSideWidth() const
{
    return _offSprite != nullptr ? _offSprite->getContentSize().width : 0.0f;
}

void ControlSwitchSprite::setMaskTexture(Texture2D* texture)
{
    // A texture holds nothing, so it cannot close a loop of holds.
    if (texture != nullptr)
        texture->retain();
    // Released only after the new texture is retained, so setting the same texture again cannot
    // destroy it.
    if (_maskTexture != nullptr)
        _maskTexture->release();
    _maskTexture = texture;
}

void ControlSwitchSprite::setOnSprite(Sprite* sprite)
{
    setRetained(this, _onSprite, sprite, kSwitchSpritePartRefused);
}

void ControlSwitchSprite::setOffSprite(Sprite* sprite)
{
    setRetained(this, _offSprite, sprite, kSwitchSpritePartRefused);
}

void ControlSwitchSprite::setThumbSprite(Sprite* sprite)
{
    setRetained(this, _thumbSprite, sprite, kSwitchSpritePartRefused);
}

void ControlSwitchSprite::setOnLabel(Label* label)
{
    setRetained(this, _onLabel, label, kSwitchSpritePartRefused);
}

void ControlSwitchSprite::setOffLabel(Label* label)
{
    setRetained(this, _offLabel, label, kSwitchSpritePartRefused);
}

void ControlSwitchSprite::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    // A part that is not set goes in as a null entry. The mask texture is left out because it
    // holds nothing itself.
    held.insert(held.end(), {_onSprite, _offSprite, _thumbSprite, _onLabel, _offLabel, _clipperStencil});
}

} // namespace tesmo::extension
