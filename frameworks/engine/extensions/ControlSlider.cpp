/*
 * Turns a touch along the background bar into a value, and draws that value back as the thumb's
 * position and the progress bar's width. The touch handlers convert the touch to this node's space
 * and pass it through setValueForLocation to valueForLocation, which applies the allowed limits,
 * and then to setValue. That clamps to the full range, lays the sprites out and reports the
 * change. The initialiser keeps the four sprites in retained fields as well as adding them as
 * children, and has to succeed before the range and layout mean anything.
 */
#include "extensions/ControlSlider.h"

#include "core/Touch.h"
#include "extensions/ControlUtils.h"
#include "extensions/RetainedField.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesmo::extension
{

namespace
{

// Shared by the check in initWithSprites and the four sprite setters.
constexpr const char* kSliderPartRefused = "ControlSlider: a sprite that is or holds the slider is refused";

} // namespace

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile)
{
    // Only the names are checked here. An image that yields a null sprite is turned down later by
    // initWithSprites.
    if (bgFile == nullptr || progressFile == nullptr || thumbFile == nullptr)
        return nullptr;
    return create(Sprite::create(bgFile), Sprite::create(progressFile), Sprite::create(thumbFile));
}

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                     const char* selectedThumbFile)
{
    if (bgFile == nullptr || progressFile == nullptr || thumbFile == nullptr || selectedThumbFile == nullptr)
        return nullptr;
    return create(Sprite::create(bgFile), Sprite::create(progressFile), Sprite::create(thumbFile),
                  Sprite::create(selectedThumbFile));
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite)
{
    // The new slider is handed to the autorelease pool only once it has initialised. A refused one
    // was never autoreleased, so it is deleted directly.
    auto* slider = new ControlSlider();
    if (slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite))
    {
        slider->autorelease();
        return slider;
    }
    delete slider;
    return nullptr;
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                     Sprite* selectedThumbSprite)
{
    auto* slider = new ControlSlider();
    if (slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite, selectedThumbSprite))
    {
        slider->autorelease();
        return slider;
    }
    delete slider;
    return nullptr;
}

ControlSlider::ControlSlider() = default;

ControlSlider::~ControlSlider()
{
    // Gives back the references the sprite setters took. Those held by the child list are separate
    // and go with the node.
    dropRetained(_thumbSprite);
    dropRetained(_selectedThumbSprite);
    dropRetained(_progressSprite);
    dropRetained(_backgroundSprite);
}

// Makes the dragging thumb from the normal one, using the same texture and texture rectangle with
// a gray tint, then hands over to the four-sprite version. The texture is needed for that copy, so
// a thumb without one is refused.
bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite)
{
    if (thumbSprite == nullptr || thumbSprite->getTexture() == nullptr)
        return false;
    Sprite* selectedThumb =
        Sprite::createWithTexture(thumbSprite->getTexture(), thumbSprite->getTextureRect(), false);
    if (selectedThumb == nullptr)
        return false;
    selectedThumb->setColor(Color3B::GRAY);
    return initWithSprites(backgroundSprite, progressSprite, thumbSprite, selectedThumb);
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                    Sprite* selectedThumbSprite)
{
    // The refusals come before Control::init and the setters, so a refused call leaves both the
    // slider and the sprites as they were.
    if (backgroundSprite == nullptr || progressSprite == nullptr || thumbSprite == nullptr ||
        selectedThumbSprite == nullptr || isControlInitialised() ||
        refusesHolders({backgroundSprite, progressSprite, thumbSprite, selectedThumbSprite},
                       kSliderPartRefused))
        return false;
    if (!Control::init())
        return false;
    ignoreAnchorPointForPosition(false);
    setBackgroundSprite(backgroundSprite);
    setProgressSprite(progressSprite);
    setThumbSprite(thumbSprite);
    setSelectedThumbSprite(selectedThumbSprite);

    // Measured before the sprites are moved below, so it uses the places they arrive with. A
    // 200x20 bar and a 30x40 thumb centred on the same point give a 200x40 control.
    const Rect maxRect = ControlUtils::RectUnion(backgroundSprite->getBoundingBox(), thumbSprite->getBoundingBox());
    setContentSize(maxRect.size);
    const Size size = getContentSize();

    backgroundSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    backgroundSprite->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(backgroundSprite);

    // Anchored at its left edge, so that changing the width in needsLayout moves only the right
    // end.
    progressSprite->setAnchorPoint(Vec2(0.0f, 0.5f));
    progressSprite->setPosition(Vec2(0.0f, size.height / 2));
    addChild(progressSprite);

    thumbSprite->setPosition(Vec2(0.0f, size.height / 2));
    addChild(thumbSprite);

    selectedThumbSprite->setPosition(Vec2(0.0f, size.height / 2));
    selectedThumbSprite->setVisible(false);
    addChild(selectedThumbSprite);

    // The range has to be set before setValue. While both ends are 0, needsLayout returns early
    // and the thumb would not be placed.
    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    _minimumAllowedValue = 0.0f;
    _maximumAllowedValue = 1.0f;
    setValue(0.0f);
    return true;
}

void ControlSlider::setEnabled(bool enabled)
{
    // Only the normal thumb fades, to about half opacity.
    Control::setEnabled(enabled);
    if (_thumbSprite != nullptr)
        _thumbSprite->setOpacity(enabled ? 255 : 128);
}

void ControlSlider::setValue(float value)
{
    // NaN has to be stopped here, because it would pass through the clamp unchanged.
    if (!std::isfinite(value))
        return;
    // std::clamp is undefined when its low end is above its high end, so the two limits are put in
    // order first. In a range of 0 to 1, 1.5 becomes 1.
    value = std::clamp(value, std::min(_minimumValue, _maximumValue), std::max(_minimumValue, _maximumValue));
    _value = value;
    // Layout comes before the event, so a handler sees the thumb already in its new place.
    needsLayout();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSlider::setMinimumValue(float minimumValue)
{
    if (!std::isfinite(minimumValue))
        return;
    _minimumValue = minimumValue;
    // Overwrites the allowed minimum too, so a narrower one has to be set after this call.
    _minimumAllowedValue = minimumValue;
    // Keeps the range from closing: a minimum of 5 on a range of 0 to 1 moves the maximum to 6,
    // and the setValue below then lifts a value of 0 to 5.
    if (_minimumValue >= _maximumValue)
        _maximumValue = _minimumValue + 1.0f;
    setValue(_value);
}

void ControlSlider::setMaximumValue(float maximumValue)
{
    if (!std::isfinite(maximumValue))
        return;
    _maximumValue = maximumValue;
    _maximumAllowedValue = maximumValue;
    // The mirror case pushes the minimum down: a maximum of -2 on a range of 0 to 1 gives -3 to
    // -2.
    if (_maximumValue <= _minimumValue)
        _minimumValue = _maximumValue - 1.0f;
    setValue(_value);
}

void ControlSlider::setMinimumAllowedValue(float value)
{
    // Read only when a touch is turned into a value. The current value is not adjusted, and a
    // direct setValue is not held to it.
    if (std::isfinite(value))
        _minimumAllowedValue = value;
}

void ControlSlider::setMaximumAllowedValue(float value)
{
    if (std::isfinite(value))
        _maximumAllowedValue = value;
}

void ControlSlider::setThumbSprite(Sprite* sprite)
{
    // Fills the field but does not place the sprite or make it a child; initWithSprites does that
    // separately.
    setRetained(this, _thumbSprite, sprite, kSliderPartRefused);
}

void ControlSlider::setSelectedThumbSprite(Sprite* sprite)
{
    setRetained(this, _selectedThumbSprite, sprite, kSliderPartRefused);
}

void ControlSlider::setProgressSprite(Sprite* sprite)
{
    setRetained(this, _progressSprite, sprite, kSliderPartRefused);
}

void ControlSlider::setBackgroundSprite(Sprite* sprite)
{
    setRetained(this, _backgroundSprite, sprite, kSliderPartRefused);
}

void ControlSlider::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    // Passes the fields on as they stand, so one that is unset goes in as null.
    held.insert(held.end(), {_thumbSprite, _selectedThumbSprite, _progressSprite, _backgroundSprite});
}

bool ControlSlider::isTouchInside(Touch* touch)
{
    if (touch == nullptr || _parent == nullptr)
        return false;
    // The bounding box is in the parent's space, so the touch is converted there too.
    const Vec2 location = _parent->convertToNodeSpace(touch->getLocation());
    Rect box = getBoundingBox();
    if (_thumbSprite != nullptr)
    {
        // Widens the box by half a thumb on each side, so a thumb centred on either end can be
        // grabbed by its outer half. With a 30 wide thumb, 100 to 300 becomes 85 to 315.
        const float thumbWidth = _thumbSprite->getContentSize().width;
        box.size.width += thumbWidth;
        box.origin.x -= thumbWidth / 2;
    }
    return box.containsPoint(location);
}

Vec2 ControlSlider::locationFromTouch(Touch* touch)
{
    if (touch == nullptr)
        return Vec2::ZERO;
    Vec2 location = convertToNodeSpace(touch->getLocation());
    const float width = _backgroundSprite != nullptr ? _backgroundSprite->getContentSize().width : 0.0f;
    location.x = std::clamp(location.x, 0.0f, std::max(width, 0.0f));
    return location;
}

bool ControlSlider::onTouchBegan(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr || !isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

void ControlSlider::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (touch != nullptr)
        sliderMoved(locationFromTouch(touch));
}

void ControlSlider::onTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    // sliderEnded ignores its location and reads the thumb instead, so zero will do.
    sliderEnded(Vec2::ZERO);
}

void ControlSlider::sliderBegan(Vec2 location)
{
    // The selected state lets sliderEnded tell a drag in progress from a stray end.
    setSelected(true);
    if (_thumbSprite != nullptr)
        _thumbSprite->setVisible(false);
    if (_selectedThumbSprite != nullptr)
        _selectedThumbSprite->setVisible(true);
    setValueForLocation(location);
}

void ControlSlider::sliderMoved(Vec2 location)
{
    setValueForLocation(location);
}

void ControlSlider::sliderEnded(Vec2 /*location*/)
{
    // Reads the value back from the thumb, which needsLayout keeps moving while it is hidden. This
    // sends a last value changed even if the finger did not move.
    if (isSelected() && _thumbSprite != nullptr)
        setValueForLocation(_thumbSprite->getPosition());
    if (_thumbSprite != nullptr)
        _thumbSprite->setVisible(true);
    if (_selectedThumbSprite != nullptr)
        _selectedThumbSprite->setVisible(false);
    setSelected(false);
}

bool ControlSlider::valueForLocation(Vec2 location, float* value) const
{
    const float width = _backgroundSprite != nullptr ? _backgroundSprite->getContentSize().width : 0.0f;
    const float range = _maximumValue - _minimumValue;
    // A zero-width bar or an empty range has no value to read off a position.
    if (!(width > 0.0f) || range == 0.0f || !std::isfinite(range))
        return false;
    // On a 200 wide bar with a range of 0 to 10, x = 50 gives 0.25 and so 2.5; an allowed maximum
    // of 2 cuts that to 2. The allowed minimum is applied last, so it wins if the two limits
    // cross.
    const float percent = location.x / width;
    float found = _minimumValue + percent * range;
    found = std::min(found, _maximumAllowedValue);
    found = std::max(found, _minimumAllowedValue);
    if (!std::isfinite(found))
        return false;
    *value = found;
    return true;
}

void ControlSlider::setValueForLocation(Vec2 location)
{
    float value = 0.0f;
    if (valueForLocation(location, &value))
        setValue(value);
}

void ControlSlider::needsLayout()
{
    if (_thumbSprite == nullptr || _selectedThumbSprite == nullptr || _backgroundSprite == nullptr ||
        _progressSprite == nullptr)
        return;
    const float range = _maximumValue - _minimumValue;
    // Guards the division below; NaN fails the finite test.
    if (!(range != 0.0f) || !std::isfinite(range))
        return;
    // The reverse of valueForLocation: 2.5 in a range of 0 to 10 on a 200 wide bar puts the thumb
    // at x = 50.
    const float percent = (_value - _minimumValue) / range;
    Vec2 position = _thumbSprite->getPosition();
    position.x = percent * _backgroundSprite->getContentSize().width;
    _thumbSprite->setPosition(position);
    // Both thumbs move together, so swapping which one is visible causes no jump.
    _selectedThumbSprite->setPosition(position);

    Rect textureRect = _progressSprite->getTextureRect();
    // Crops the texture at the thumb instead of scaling it, so the progress image is uncovered
    // from the left.
    textureRect.size.width = position.x;
    _progressSprite->setTextureRect(textureRect, _progressSprite->isTextureRectRotated(), textureRect.size);
}

} // namespace tesmo::extension
