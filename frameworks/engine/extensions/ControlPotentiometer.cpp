/*
 * Lets the user turn a knob by dragging around its centre, and maps the turning to a value within
 * a range. A touch that begins inside the knob's circle stores its location; each move then
 * measures the angle from the stored location to the new one, adds the matching share of the range
 * to the value and stores the new location for the next move. setValue is the single place that
 * clamps the value, updates the progress timer and thumb, and sends the event. The range setters
 * go through it too, so they also move the value and report it.
 */
#include "extensions/ControlPotentiometer.h"

#include "core/Touch.h"
#include "extensions/RetainedField.h"
#include "renderer/ProgressTimer.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tesmo::extension
{

namespace
{

constexpr const char* kPotentiometerPartRefused =
    "ControlPotentiometer: a sprite or progress timer that is or holds the potentiometer is refused";

} // namespace

ControlPotentiometer* ControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                   const char* thumbFile)
{
    if (backgroundFile == nullptr || progressFile == nullptr || thumbFile == nullptr)
        return nullptr;
    Sprite* track = Sprite::create(backgroundFile);
    Sprite* thumb = Sprite::create(thumbFile);
    Sprite* progress = Sprite::create(progressFile);
    // A progress image that fails to load leaves the timer null, and the initialiser then refuses
    // the null part.
    ProgressTimer* timer = progress != nullptr ? ProgressTimer::create(progress) : nullptr;
    auto* knob = new ControlPotentiometer();
    if (knob->initWithTrackSprite_ProgressTimer_ThumbSprite(track, timer, thumb))
    {
        knob->autorelease();
        return knob;
    }
    delete knob;
    return nullptr;
}

ControlPotentiometer::ControlPotentiometer() = default;

ControlPotentiometer::~ControlPotentiometer()
{
    dropRetained(_thumbSprite);
    dropRetained(_progressTimer);
}

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite,
                                                                         ProgressTimer* progressTimer,
                                                                         Sprite* thumbSprite)
{
    // The tests run from left to right: the parts are known to be non-null before refusesHolders
    // looks at them, and Control::init comes last so that a refused call has not initialised the
    // control.
    if (trackSprite == nullptr || progressTimer == nullptr || thumbSprite == nullptr ||
        isControlInitialised() ||
        refusesHolders({trackSprite, progressTimer, thumbSprite}, kPotentiometerPartRefused) ||
        !Control::init())
        return false;
    setProgressTimer(progressTimer);
    setThumbSprite(thumbSprite);
    // The thumb shares the timer's position because touches are measured around that point;
    // elsewhere it would not turn about the centre of the drag.
    thumbSprite->setPosition(progressTimer->getPosition());
    addChild(thumbSprite, 2);
    addChild(progressTimer, 1);
    addChild(trackSprite);
    setContentSize(trackSprite->getContentSize());
    // The range must be set before setValue, which ignores the call while both limits are still 0.
    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    setValue(_minimumValue);
    return true;
}

void ControlPotentiometer::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_thumbSprite != nullptr)
        _thumbSprite->setOpacity(enabled ? 255 : 128);
}

void ControlPotentiometer::setValue(float value)
{
    // The difference is tested as well as the value, since two finite limits far apart can
    // overflow to infinity.
    const float range = _maximumValue - _minimumValue;
    if (!std::isfinite(value) || range == 0.0f || !std::isfinite(range))
        return;
    _value = std::clamp(value, std::min(_minimumValue, _maximumValue), std::max(_minimumValue, _maximumValue));
    // A fraction from 0 to 1. With a range of 0 to 10, the value 2.5 gives 0.25, so the timer
    // shows 25 percent and the thumb turns 90 degrees.
    const float percent = (_value - _minimumValue) / range;
    if (_progressTimer != nullptr)
        _progressTimer->setPercentage(percent * 100.0f);
    if (_thumbSprite != nullptr)
        _thumbSprite->setRotation(percent * 360.0f);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlPotentiometer::setMinimumValue(float minimumValue)
{
    if (!std::isfinite(minimumValue))
        return;
    _minimumValue = minimumValue;
    // The upper limit is pushed up to keep the range from being empty or reversed: with 0 to 1, a
    // new minimum of 5 gives 5 to 6.
    if (_minimumValue >= _maximumValue)
        _maximumValue = _minimumValue + 1.0f;
    // The old value is not kept; it moves to the top of the range.
    setValue(_maximumValue);
}

void ControlPotentiometer::setMaximumValue(float maximumValue)
{
    if (!std::isfinite(maximumValue))
        return;
    _maximumValue = maximumValue;
    // Mirrors setMinimumValue: with 0 to 1, a new maximum of -3 gives -4 to -3, and the value then
    // moves to the bottom, -4.
    if (_maximumValue <= _minimumValue)
        _minimumValue = _maximumValue - 1.0f;
    setValue(_minimumValue);
}

void ControlPotentiometer::setThumbSprite(Sprite* sprite)
{
    setRetained(this, _thumbSprite, sprite, kPotentiometerPartRefused);
}

void ControlPotentiometer::setProgressTimer(ProgressTimer* progressTimer)
{
    setRetained(this, _progressTimer, progressTimer, kPotentiometerPartRefused);
}

void ControlPotentiometer::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    // The thumb and timer are held by fields as well as by the child list; the track has no field
    // and is not reported.
    held.insert(held.end(), {_thumbSprite, _progressTimer});
}

bool ControlPotentiometer::isTouchInside(Touch* touch)
{
    if (touch == nullptr || _progressTimer == nullptr)
        return false;
    const Vec2 location = getTouchLocation(touch);
    const float distance = distanceBetweenPointAndPoint(_progressTimer->getPosition(), location);
    const Size size = getContentSize();
    // The touch area is a circle around the timer, not the content rectangle. A size of 100 by 80
    // gives a radius of 40, and a touch at exactly 40 is outside.
    return distance < std::min(size.width / 2, size.height / 2);
}

bool ControlPotentiometer::onTouchBegan(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr || !isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    // The first move measures its angle from here; a location left from an earlier drag would make
    // the value jump.
    _previousLocation = getTouchLocation(touch);
    potentiometerBegan(_previousLocation);
    return true;
}

void ControlPotentiometer::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (touch != nullptr)
        potentiometerMoved(getTouchLocation(touch));
}

void ControlPotentiometer::onTouchEnded(Touch* touch, Event* /*event*/)
{
    // A null touch still ends the drag, so the thumb's colour and the selected state are reset.
    potentiometerEnded(touch != nullptr ? getTouchLocation(touch) : Vec2::ZERO);
}

void ControlPotentiometer::potentiometerBegan(Vec2 /*location*/)
{
    setSelected(true);
    if (_thumbSprite != nullptr)
        _thumbSprite->setColor(Color3B::GRAY);
}

void ControlPotentiometer::potentiometerMoved(Vec2 location)
{
    // Stops a NaN location from being stored as the previous one, where it would spoil the next
    // angle too.
    if (_progressTimer == nullptr || !std::isfinite(location.x) || !std::isfinite(location.y))
        return;
    const Vec2 centre = _progressTimer->getPosition();
    float angle =
        angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(centre, location, centre, _previousLocation);
    // Takes the short way round where the angle jumps between 180 and -180. Moving from 170 to
    // -170 degrees gives -340, which becomes a clockwise turn of 20.
    if (angle > 180.0f)
        angle -= 360.0f;
    else if (angle < -180.0f)
        angle += 360.0f;
    // The knob writes its previous location after the event, so it must outlive the handlers.
    KeepAlive keep(this);
    // A quarter turn over a range of 0 to 10 adds 2.5. Turning past a limit is clamped, and as the
    // previous location still advances, turning back takes effect at once.
    setValue(_value + angle / 360.0f * (_maximumValue - _minimumValue));
    _previousLocation = location;
}

void ControlPotentiometer::potentiometerEnded(Vec2 /*location*/)
{
    if (_thumbSprite != nullptr)
        _thumbSprite->setColor(Color3B::WHITE);
    setSelected(false);
}

float ControlPotentiometer::distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2)
{
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA,
                                                                                                Vec2 endLineA,
                                                                                                Vec2 beginLineB,
                                                                                                Vec2 endLineB)
{
    // x comes first, so a line along positive y is 0 and one along positive x is 90 degrees. A
    // line of no length also counts as 0.
    const float a = std::atan2(endLineA.x - beginLineA.x, endLineA.y - beginLineA.y);
    const float b = std::atan2(endLineB.x - beginLineB.x, endLineB.y - beginLineB.y);
    return (a - b) * 180.0f / std::numbers::pi_v<float>;
}

} // namespace tesmo::extension
