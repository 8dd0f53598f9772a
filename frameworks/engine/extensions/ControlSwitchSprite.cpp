#include "extensions/ControlSwitchSprite.h"

#include "extensions/RetainedField.h"
#include "renderer/ClippingNode.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Label.h"

#include <cmath>

namespace tesmo::extension
{

namespace
{

constexpr float kStencilAlphaThreshold = 0.1f;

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
    delete sprite;
    return nullptr;
}

ControlSwitchSprite::ControlSwitchSprite() = default;

ControlSwitchSprite::~ControlSwitchSprite()
{
    setRetained(_onSprite, nullptr);
    setRetained(_offSprite, nullptr);
    setRetained(_thumbSprite, nullptr);
    setRetained(_onLabel, nullptr);
    setRetained(_offLabel, nullptr);
    setRetained(_maskTexture, nullptr);
    setRetained(_clipperStencil, nullptr);
}

bool ControlSwitchSprite::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                             Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    if (_switchInitialised || maskSprite == nullptr || maskSprite->getTexture() == nullptr || onSprite == nullptr ||
        offSprite == nullptr || thumbSprite == nullptr)
        return false;
    Texture2D* maskTexture = maskSprite->getTexture();
    Sprite* stencil = Sprite::createWithTexture(maskTexture);
    ClippingNode* clipper = ClippingNode::create();
    if (stencil == nullptr || clipper == nullptr || !Sprite::initWithTexture(maskTexture))
        return false;
    _switchInitialised = true;

    _onPosition = 0.0f;
    _offPosition = thumbSprite->getContentSize().width / 2 - onSprite->getContentSize().width;
    _sliderXPosition = _onPosition;

    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);

    setRetained(_clipperStencil, stencil);
    clipper->setAlphaThreshold(kStencilAlphaThreshold);
    clipper->setStencil(stencil);
    clipper->addChild(onSprite);
    clipper->addChild(offSprite);
    if (onLabel != nullptr)
        clipper->addChild(onLabel);
    if (offLabel != nullptr)
        clipper->addChild(offLabel);
    clipper->addChild(thumbSprite);
    addChild(clipper);

    setMaskTexture(maskTexture);
    setContentSize(maskTexture->getContentSize());
    needsLayout();
    return true;
}

void ControlSwitchSprite::needsLayout()
{
    if (_onSprite == nullptr || _offSprite == nullptr || _thumbSprite == nullptr)
        return;
    const float x = _sliderXPosition;
    const Size onSize = _onSprite->getContentSize();
    const Size offSize = _offSprite->getContentSize();
    const Size maskSize = _maskTexture != nullptr ? _maskTexture->getContentSize() : getContentSize();
    const float thumbWidth = _thumbSprite->getContentSize().width;

    _onSprite->setPosition(Vec2(onSize.width / 2 + x, onSize.height / 2));
    _offSprite->setPosition(Vec2(onSize.width + offSize.width / 2 + x, offSize.height / 2));
    _thumbSprite->setPosition(Vec2(onSize.width + x, maskSize.height / 2));
    if (_clipperStencil != nullptr)
        _clipperStencil->setPosition(Vec2(maskSize.width / 2, maskSize.height / 2));
    if (_onLabel != nullptr)
    {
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
    setSliderXPosition(value);
}

void ControlSwitchSprite::setSliderXPosition(float sliderXPosition)
{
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
    setRetained(_maskTexture, texture);
}

void ControlSwitchSprite::setOnSprite(Sprite* sprite)
{
    setRetained(_onSprite, sprite);
}

void ControlSwitchSprite::setOffSprite(Sprite* sprite)
{
    setRetained(_offSprite, sprite);
}

void ControlSwitchSprite::setThumbSprite(Sprite* sprite)
{
    setRetained(_thumbSprite, sprite);
}

void ControlSwitchSprite::setOnLabel(Label* label)
{
    setRetained(_onLabel, label);
}

void ControlSwitchSprite::setOffLabel(Label* label)
{
    setRetained(_offLabel, label);
}

} // namespace tesmo::extension
