/*
 * Steps a number down or up from touches on two sprites placed side by side. A press picks the
 * touched side, tints it and schedules update, which steps that side while the finger stays down;
 * lifting the finger inside adds a step of its own. These steps and the public setters meet in
 * setValueWithSendingEvent, which limits or wraps the number, recolours the labels and reports the
 * change. The touched part, the inside flag and the repeat count carry the press from one callback
 * to the next.
 */
#include "extensions/ControlStepper.h"

#include "core/Timer.h"
#include "core/Touch.h"
#include "extensions/ControlUtils.h"
#include "extensions/RetainedField.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Sprite.h"

#include <cmath>
#include <vector>

namespace tesmo::extension
{

namespace
{

constexpr Color3B kEnabledLabelColour{55, 55, 55};
constexpr Color3B kDisabledLabelColour{147, 147, 147};
constexpr const char* kLabelFont = "CourierNewPSMT";
constexpr const char* kStepperPartRefused =
    "ControlStepper: a sprite or label that is or holds the stepper is refused";
constexpr float kLabelFontSize = 40.0f;
constexpr float kAutorepeatInterval = 0.15f;
constexpr float kAutorepeatDelay = 0.45f;
// Below this count only every third call steps.
constexpr int kAutorepeatIncreaseTime = 12;

// The label becomes a child of the sprite and is centred in the sprite's own space, so it follows
// the sprite wherever that is placed.
Label* stepperLabel(const char* text, Sprite* onSprite, const Color3B& colour)
{
    Label* label = Label::createWithSystemFont(text, kLabelFont, kLabelFontSize);
    label->setColor(colour);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size size = onSprite->getContentSize();
    label->setPosition(Vec2(size.width / 2, size.height / 2));
    onSprite->addChild(label);
    return label;
}

} // namespace

ControlStepper* ControlStepper::create(Sprite* minusSprite, Sprite* plusSprite)
{
    auto* stepper = new ControlStepper();
    if (stepper->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite))
    {
        stepper->autorelease();
        return stepper;
    }
    delete stepper;
    return nullptr;
}

ControlStepper::ControlStepper() = default;

ControlStepper::~ControlStepper()
{
    // Ends a running repeat before the parts it works on are released.
    unscheduleAllSelectors();
    dropRetained(_minusSprite);
    dropRetained(_plusSprite);
    dropRetained(_minusLabel);
    dropRetained(_plusLabel);
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite)
{
    // Control::init is last in the chain, so it runs only once the arguments have been accepted.
    if (minusSprite == nullptr || plusSprite == nullptr || isControlInitialised() ||
        refusesHolders({minusSprite, plusSprite}, kStepperPartRefused) || !Control::init())
        return false;
    // Set directly instead of through the setters, so initialising sends no event. The value
    // starts at the minimum, which is why the minus label below gets the disabled colour.
    _autorepeat = true;
    _continuous = true;
    _minimumValue = 0.0;
    _maximumValue = 100.0;
    _value = 0.0;
    _stepValue = 1.0;
    _wraps = false;
    ignoreAnchorPointForPosition(false);

    const Size minusSize = minusSprite->getContentSize();
    const Size plusSize = plusSprite->getContentSize();
    setMinusSprite(minusSprite);
    minusSprite->setPosition(Vec2(minusSize.width / 2, minusSize.height / 2));
    addChild(minusSprite);
    setMinusLabel(stepperLabel("-", minusSprite, kDisabledLabelColour));

    setPlusSprite(plusSprite);
    // The plus sprite starts where the minus sprite ends. With widths 40 and 60 the centres are at
    // 20 and 40 + 30 = 70, and the control is 100 wide.
    plusSprite->setPosition(Vec2(minusSize.width + plusSize.width / 2, minusSize.height / 2));
    addChild(plusSprite);
    setPlusLabel(stepperLabel("+", plusSprite, kEnabledLabelColour));

    const Rect maxRect = ControlUtils::RectUnion(minusSprite->getBoundingBox(), plusSprite->getBoundingBox());
    setContentSize(Size(minusSize.width + plusSize.width, maxRect.size.height));
    return true;
}

void ControlStepper::setWraps(bool wraps)
{
    _wraps = wraps;
    // With wrapping neither end is a stop, so both labels look enabled. setValueWithSendingEvent
    // leaves the colours alone while wrapping, so they are set here; when wrapping is turned off,
    // the setValue below recolours them.
    if (_wraps)
    {
        if (_minusLabel != nullptr)
            _minusLabel->setColor(kEnabledLabelColour);
        if (_plusLabel != nullptr)
            _plusLabel->setColor(kEnabledLabelColour);
    }
    setValue(_value);
}

void ControlStepper::setMinimumValue(double minimumValue)
{
    if (!std::isfinite(minimumValue))
        return;
    _minimumValue = minimumValue;
    // Puts the current value through the new limit. Without wrapping, a value of 3 becomes 5 when
    // the minimum rises to 5.
    setValue(_value);
}

void ControlStepper::setMaximumValue(double maximumValue)
{
    if (!std::isfinite(maximumValue))
        return;
    _maximumValue = maximumValue;
    setValue(_value);
}

void ControlStepper::setValue(double value)
{
    setValueWithSendingEvent(value, true);
}

void ControlStepper::setStepValue(double stepValue)
{
    if (std::isfinite(stepValue))
        _stepValue = stepValue;
}

void ControlStepper::setValueWithSendingEvent(double value, bool send)
{
    if (!std::isfinite(value))
        return;
    // In a range of 0 to 100, 101 becomes 100, or 0 when wrapping. The overshoot is not carried
    // over: 95 plus a step of 10 also wraps to 0.
    if (value < _minimumValue)
        value = _wraps ? _maximumValue : _minimumValue;
    else if (value > _maximumValue)
        value = _wraps ? _minimumValue : _maximumValue;
    _value = value;
    if (!_wraps)
        applyLabelColours();
    // Sent even if limiting left the value as it was. The value is stored first, so a handler
    // reads the new one.
    if (send)
        sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlStepper::applyLabelColours()
{
    // Exact comparison is enough here, because a limited value is a copy of the limit itself.
    if (_minusLabel != nullptr)
        _minusLabel->setColor(_value == _minimumValue ? kDisabledLabelColour : kEnabledLabelColour);
    if (_plusLabel != nullptr)
        _plusLabel->setColor(_value == _maximumValue ? kDisabledLabelColour : kEnabledLabelColour);
}

void ControlStepper::setMinusSprite(Sprite* sprite)
{
    // Fills the field only; the initialiser makes the sprite a child and positions it.
    setRetained(this, _minusSprite, sprite, kStepperPartRefused);
}

void ControlStepper::setPlusSprite(Sprite* sprite)
{
    setRetained(this, _plusSprite, sprite, kStepperPartRefused);
}

void ControlStepper::setMinusLabel(Label* label)
{
    setRetained(this, _minusLabel, label, kStepperPartRefused);
}

void ControlStepper::setPlusLabel(Label* label)
{
    setRetained(this, _plusLabel, label, kStepperPartRefused);
}

void ControlStepper::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    held.insert(held.end(), {_minusSprite, _plusSprite, _minusLabel, _plusLabel});
}

void ControlStepper::startAutorepeat()
{
    // Starts at -1 so that the first update raises it to 0, which passes the modulo test and steps
    // at once.
    _autorepeatCount = -1;
    // stopAutorepeat has to name the same selector, or the repeat would keep running.
    schedule(static_cast<ScheduleSelector>(&ControlStepper::update), kAutorepeatInterval, kRepeatForever,
             kAutorepeatDelay);
}

void ControlStepper::stopAutorepeat()
{
    unschedule(static_cast<ScheduleSelector>(&ControlStepper::update));
}

void ControlStepper::update(float /*dt*/)
{
    // Handlers run by the value change may let go of this stepper, so it is held until the
    // function returns.
    KeepAlive keep(this);
    ++_autorepeatCount;
    // Steps fall on counts 0, 3, 6 and 9, and then on each count from 12. At 0.15 s a call, that
    // is a step about every 0.45 s, then every 0.15 s.
    if (_autorepeatCount < kAutorepeatIncreaseTime && _autorepeatCount % 3 != 0)
        return;
    // With no part touched the timer and the count go on, but the value stays.
    if (_touchedPart == Part::MINUS)
        setValueWithSendingEvent(_value - _stepValue, _continuous);
    else if (_touchedPart == Part::PLUS)
        setValueWithSendingEvent(_value + _stepValue, _continuous);
}

void ControlStepper::updateLayoutUsingTouchLocation(Vec2 location)
{
    const float minusWidth = _minusSprite != nullptr ? _minusSprite->getContentSize().width : 0.0f;
    Color3B minusTint = Color3B::WHITE;
    Color3B plusTint = Color3B::WHITE;
    // The minus sprite's width is the dividing line: at 40 wide, x = 39 is minus and x = 40 is
    // plus. A side whose limit is reached counts as no part, so it gets no tint and the repeat
    // does not step it.
    if (location.x < minusWidth && _value > _minimumValue)
    {
        _touchedPart = Part::MINUS;
        minusTint = Color3B::GRAY;
    }
    else if (location.x >= minusWidth && _value < _maximumValue)
    {
        _touchedPart = Part::PLUS;
        plusTint = Color3B::GRAY;
    }
    else
    {
        _touchedPart = Part::NONE;
    }
    if (_minusSprite != nullptr)
        _minusSprite->setColor(minusTint);
    if (_plusSprite != nullptr)
        _plusSprite->setColor(plusTint);
}

bool ControlStepper::onTouchBegan(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr || !isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    // Picks the part before the repeat starts, since update relies on it. The value itself does
    // not change yet.
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    _touchInside = true;
    if (_autorepeat)
        startAutorepeat();
    return true;
}

void ControlStepper::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr)
        return;
    if (isTouchInside(touch))
    {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        // Restarts the repeat only on the way back in. Without the flag, each small move would
        // reset the delay and the count.
        if (!_touchInside)
        {
            _touchInside = true;
            if (_autorepeat)
                startAutorepeat();
        }
        return;
    }
    clearPress();
}

void ControlStepper::clearPress()
{
    _touchInside = false;
    _touchedPart = Part::NONE;
    if (_minusSprite != nullptr)
        _minusSprite->setColor(Color3B::WHITE);
    if (_plusSprite != nullptr)
        _plusSprite->setColor(Color3B::WHITE);
    if (_autorepeat)
        stopAutorepeat();
}

void ControlStepper::onTouchEnded(Touch* touch, Event* /*event*/)
{
    // The tint and the repeat are cleared before the inside test, so a release outside ends them
    // too.
    if (_minusSprite != nullptr)
        _minusSprite->setColor(Color3B::WHITE);
    if (_plusSprite != nullptr)
        _plusSprite->setColor(Color3B::WHITE);
    if (_autorepeat)
        stopAutorepeat();
    if (touch == nullptr || !isTouchInside(touch))
        return;
    const Vec2 location = getTouchLocation(touch);
    const float minusWidth = _minusSprite != nullptr ? _minusSprite->getContentSize().width : 0.0f;
    // The side comes from where the finger lifts, not from the stored part. A tap shorter than the
    // 0.45 s delay gets its single step here, and a long hold gets one more on top of the repeated
    // ones. Going through setValue, this step is reported whatever the continuous flag says.
    setValue(_value + (location.x < minusWidth ? -_stepValue : _stepValue));
}

void ControlStepper::onTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    clearPress();
}

} // namespace tesmo::extension
