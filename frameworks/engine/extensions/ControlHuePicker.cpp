/*
 * Turns the angle of a touch on a ring into a hue from 0 to 360 and puts a slider sprite at that
 * angle. A touch passes the band test in checkSliderPosition, then runs through
 * updateSliderPosition, setHue and setHuePercentage and ends in a value changed event. Calling the
 * setters directly moves the slider but sends nothing. The geometry rests on the start position
 * and the background sprite, so without a background the hue is stored but the slider stays put.
 */
#include "extensions/ControlHuePicker.h"

#include "extensions/ControlUtils.h"
#include "extensions/RetainedField.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrameLookup.h"

#include <cmath>
#include <vector>

namespace tesmo::extension
{

namespace
{

constexpr const char* kHuePickerPartRefused =
    "ControlHuePicker: a sprite that is or holds the picker is refused";

constexpr const char* kHueBackgroundFrame = "huePickerBackground.png";
constexpr const char* kDraggerFrame = "colourPicker.png";
constexpr float kRingInset = 15.0f;
constexpr double kRingInnerDistance = 59.0;
constexpr double kRingOuterDistance = 80.0;
// The ring's touch area is measured from this point of the picker's space.
constexpr double kRingTouchOffsetX = 10.0;
constexpr float kDegreesPerRadian = 57.29578f;

} // namespace

ControlHuePicker* ControlHuePicker::create(Node* target, Vec2 pos)
{
    auto* picker = new ControlHuePicker();
    if (picker->initWithTargetAndPos(target, pos))
    {
        picker->autorelease();
        return picker;
    }
    delete picker;
    return nullptr;
}

ControlHuePicker::ControlHuePicker() = default;

ControlHuePicker::~ControlHuePicker()
{
    removeAllChildrenWithCleanup(true);
    dropRetained(_background);
    dropRetained(_slider);
}

bool ControlHuePicker::initWithTargetAndPos(Node* target, Vec2 pos)
{
    // Target and frames are checked before Control::init runs and before a sprite is added, so a
    // refusal leaves no stray sprites in the target.
    if (target == nullptr || isControlInitialised() ||
        SpriteFrameLookup::find(kHueBackgroundFrame) == nullptr ||
        SpriteFrameLookup::find(kDraggerFrame) == nullptr || !Control::init())
        return false;
    setBackground(ControlUtils::addSpriteToTargetWithPosAndAnchor(kHueBackgroundFrame, target, pos, Vec2(0.0f, 0.0f)));
    setSlider(ControlUtils::addSpriteToTargetWithPosAndAnchor(kDraggerFrame, target, pos, Vec2(0.5f, 0.5f)));
    if (_background != nullptr && _slider != nullptr)
        _slider->setPosition(Vec2(pos.x, pos.y + _background->getBoundingBox().size.height / 2));
    _startPos = pos;
    _hue = 0.0f;
    _huePercentage = 0.0f;
    return true;
}

void ControlHuePicker::setHue(float hue)
{
    if (!std::isfinite(hue))
        return;
    _hue = hue;
    // Stores the hue a second time, as percentage times 360, which keeps the two fields in step.
    // Neither is wrapped: 450 gives a percentage of 1.25.
    setHuePercentage(hue / 360.0f);
}

void ControlHuePicker::setHuePercentage(float huePercentage)
{
    if (!std::isfinite(huePercentage))
        return;
    _huePercentage = huePercentage;
    _hue = huePercentage * 360.0f;
    if (_background == nullptr || _slider == nullptr)
        return;
    const Vec2 centre = ringCentre();
    const float radius = _background->getContentSize().width / 2 - kRingInset;
    // The half-turn shift puts hue 0 at the left of the ring. A percentage of 0.25 gives -90
    // degrees, so the slider lands at centre.y - radius.
    const float angle = (huePercentage * 360.0f - 180.0f) / kDegreesPerRadian;
    _slider->setPosition(Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)));
}

void ControlHuePicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_slider != nullptr)
        _slider->setOpacity(enabled ? 255 : 128);
}

void ControlHuePicker::setBackground(Sprite* sprite)
{
    setRetained(this, _background, sprite, kHuePickerPartRefused);
}

void ControlHuePicker::setSlider(Sprite* sprite)
{
    setRetained(this, _slider, sprite, kHuePickerPartRefused);
}

void ControlHuePicker::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    // The sprites were added to the target, so the picker's own references to them are reported
    // here; an entry may be null.
    held.insert(held.end(), {_background, _slider});
}

Vec2 ControlHuePicker::ringCentre() const
{
    const Size size = _background != nullptr ? _background->getBoundingBox().size : Size::ZERO;
    return Vec2(_startPos.x + size.width / 2, _startPos.y + size.height / 2);
}

bool ControlHuePicker::onTouchBegan(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr || !isEnabled() || !isVisible())
        return false;
    return checkSliderPosition(getTouchLocation(touch));
}

void ControlHuePicker::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (touch != nullptr)
        checkSliderPosition(getTouchLocation(touch));
}

bool ControlHuePicker::checkSliderPosition(Vec2 location)
{
    const double dx = static_cast<double>(location.x) + kRingTouchOffsetX;
    const double dy = static_cast<double>(location.y);
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Both bounds are exclusive, and the negated form also turns away a NaN distance. A touch at
    // (60, 0) has distance 70 and passes; one at (45, 0) has 55 and fails.
    if (!(distance > kRingInnerDistance && distance < kRingOuterDistance))
        return false;
    updateSliderPosition(location);
    return true;
}

void ControlHuePicker::updateSliderPosition(Vec2 location)
{
    const Vec2 centre = ringCentre();
    const float angle = std::atan2(location.y - centre.y, location.x - centre.x);
    // Undoes the shift in setHuePercentage: a touch straight right of the centre has angle 0 and
    // gives hue 180, which places the slider on the right again.
    setHue(angle * kDegreesPerRadian + 180.0f);
    // Sent last, so handlers already read the new hue.
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

} // namespace tesmo::extension
