/*
 * Turns a point on a round background into saturation and brightness, read from a square box
 * inside it. A touch goes from checkSliderPosition to updateSliderPosition, which moves the
 * dragger and stores both values, and then an event is sent. updateDraggerWithHSV takes the
 * opposite way, from a colour to a point, and ends in the same updateSliderPosition but sends
 * nothing. updateWithHSV only tints the background with the hue. All positions build on the start
 * position, the box fields and the background's size, which initWithTargetAndPos sets up.
 */
#include "extensions/ControlSaturationBrightnessPicker.h"

#include "extensions/RetainedField.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrameLookup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesmo::extension
{

namespace
{

constexpr const char* kBackgroundFrame = "colourPickerBackground.png";
constexpr const char* kOverlayFrame = "colourPickerOverlay.png";
constexpr const char* kShadowFrame = "colourPickerShadow.png";
constexpr const char* kDraggerFrame = "colourPicker.png";
constexpr int kBoxPosition = 35;
constexpr const char* kBrightnessPickerPartRefused =
    "ControlSaturationBrightnessPicker: a sprite that is or holds the picker is refused";

uint8_t channelByte(double channel)
{
    // The fraction is cut off, not rounded: 0.5 gives 127.
    return static_cast<uint8_t>(std::clamp(channel, 0.0, 1.0) * 255.0);
}

} // namespace

ControlSaturationBrightnessPicker* ControlSaturationBrightnessPicker::create(Node* target, Vec2 pos)
{
    auto* picker = new ControlSaturationBrightnessPicker();
    if (picker->initWithTargetAndPos(target, pos))
    {
        picker->autorelease();
        return picker;
    }
    delete picker;
    return nullptr;
}

ControlSaturationBrightnessPicker::ControlSaturationBrightnessPicker() = default;

ControlSaturationBrightnessPicker::~ControlSaturationBrightnessPicker()
{
    removeAllChildrenWithCleanup(true);
    dropRetained(_background);
    dropRetained(_overlay);
    dropRetained(_shadow);
    dropRetained(_slider);
}

bool ControlSaturationBrightnessPicker::initWithTargetAndPos(Node* target, Vec2 pos)
{
    // All the frames are looked up before the first sprite is added, so a missing one leaves the
    // target untouched.
    for (const char* name : {kBackgroundFrame, kOverlayFrame, kShadowFrame, kDraggerFrame})
        if (SpriteFrameLookup::find(name) == nullptr)
            return false;
    if (target == nullptr || isControlInitialised() || !Control::init())
        return false;
    const Vec2 corner(0.0f, 0.0f);
    setRetained(this, _background,
                ControlUtils::addSpriteToTargetWithPosAndAnchor(kBackgroundFrame, target, pos, corner),
                kBrightnessPickerPartRefused);
    setRetained(this, _overlay,
                ControlUtils::addSpriteToTargetWithPosAndAnchor(kOverlayFrame, target, pos, corner),
                kBrightnessPickerPartRefused);
    setRetained(this, _shadow,
                ControlUtils::addSpriteToTargetWithPosAndAnchor(kShadowFrame, target, pos, corner),
                kBrightnessPickerPartRefused);
    setRetained(this, _slider,
                ControlUtils::addSpriteToTargetWithPosAndAnchor(kDraggerFrame, target, pos, Vec2(0.5f, 0.5f)),
                kBrightnessPickerPartRefused);
    _startPos = pos;
    _boxPos = kBoxPosition;
    // Whole units, cut off: a background 151 wide gives a box of 75. A size of 0 makes
    // updateSliderPosition refuse to run.
    _boxSize = _background != nullptr ? static_cast<int>(_background->getContentSize().width / 2) : 0;
    return true;
}

void ControlSaturationBrightnessPicker::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    // The target node is given these sprites, so the picker's own references to them are reported
    // here; an entry may be null.
    held.insert(held.end(), {_background, _overlay, _shadow, _slider});
}

void ControlSaturationBrightnessPicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_slider != nullptr)
        _slider->setOpacity(enabled ? 255 : 128);
}

void ControlSaturationBrightnessPicker::updateWithHSV(HSV hsv)
{
    if (_background == nullptr)
        return;
    HSV pure;
    // An undefined or negative hue counts as 0, so the tint is pure red. Saturation and value stay
    // at 1 because the tint shows the hue alone.
    pure.h = std::isnan(hsv.h) || hsv.h < 0.0 ? 0.0 : hsv.h;
    pure.s = 1.0;
    pure.v = 1.0;
    const RGBA rgb = ControlUtils::RGBfromHSV(pure);
    _background->setColor(Color3B(channelByte(rgb.r), channelByte(rgb.g), channelByte(rgb.b)));
}

void ControlSaturationBrightnessPicker::updateDraggerWithHSV(HSV hsv)
{
    // Saturation grows to the left, so full saturation is at the box's left edge. With start 0,
    // box position 35 and box size 100, a saturation of 0.25 gives x = 110, which
    // updateSliderPosition turns back into 0.25.
    const float x = _startPos.x + static_cast<float>(_boxPos) + static_cast<float>(_boxSize) * (1.0f - static_cast<float>(hsv.s));
    const float y = _startPos.y + static_cast<float>(_boxPos) + static_cast<float>(_boxSize) * static_cast<float>(hsv.v);
    updateSliderPosition(Vec2(x, y));
}

Vec2 ControlSaturationBrightnessPicker::squareCentre() const
{
    const Size size = _background != nullptr ? _background->getBoundingBox().size : Size::ZERO;
    return Vec2(_startPos.x + size.width / 2, _startPos.y + size.height / 2);
}

float ControlSaturationBrightnessPicker::squareRadius() const
{
    // Half the width serves as the radius in all directions; without a background it is 0.
    return _background != nullptr ? _background->getBoundingBox().size.width / 2 : 0.0f;
}

bool ControlSaturationBrightnessPicker::onTouchBegan(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr || !isEnabled() || !isVisible())
        return false;
    return checkSliderPosition(getTouchLocation(touch));
}

void ControlSaturationBrightnessPicker::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (touch != nullptr)
        checkSliderPosition(getTouchLocation(touch));
}

bool ControlSaturationBrightnessPicker::checkSliderPosition(Vec2 location)
{
    if (_background == nullptr)
        return false;
    const Vec2 centre = squareCentre();
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    // A touch beyond the circle is ignored rather than pulled back to the rim, and the negated
    // form also refuses a NaN distance.
    if (!(std::sqrt(dx * dx + dy * dy) <= squareRadius()))
        return false;
    // The event is sent only once the new values are stored, so a refused update stays silent.
    if (!updateSliderPosition(location))
        return false;
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    return true;
}

bool ControlSaturationBrightnessPicker::updateSliderPosition(Vec2 location)
{
    // A box size below 1 would divide by zero further down and give std::clamp a lower bound above
    // its upper one.
    if (_slider == nullptr || _boxSize < 1 || !std::isfinite(location.x) || !std::isfinite(location.y))
        return false;
    const Vec2 centre = squareCentre();
    const float limit = squareRadius();
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    // Touches beyond the rim were already refused, so this serves positions worked out from a
    // colour. The point moves to the rim in the same direction: with centre (100, 100) and limit
    // 100, (400, 500) becomes (160, 180).
    if (std::sqrt(dx * dx + dy * dy) > limit)
    {
        const float angle = std::atan2(dy, dx);
        location = Vec2(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle));
    }
    // The dragger is placed before the clamping to the box, so it can rest outside the box but
    // inside the circle while the values stay at the box's edge.
    _slider->setPosition(location);

    const float boxLeft = _startPos.x + static_cast<float>(_boxPos);
    const float boxBottom = _startPos.y + static_cast<float>(_boxPos);
    const float boxSize = static_cast<float>(_boxSize);
    // The right bound stops one unit short of the box. With a box size of 100 the lowest
    // saturation is therefore 0.01, while brightness covers the full 0 to 1.
    location.x = std::clamp(location.x, boxLeft, boxLeft + boxSize - 1.0f);
    location.y = std::clamp(location.y, boxBottom, boxBottom + boxSize);
    _saturation = 1.0f - std::fabs((boxLeft - location.x) / boxSize);
    _brightness = std::fabs((boxBottom - location.y) / boxSize);
    return true;
}

} // namespace tesmo::extension
