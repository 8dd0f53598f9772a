/*
 * Runs an on/off switch whose picture, a single child sprite, does the drawing and holds the
 * slider position. A touch records how far the finger is from the slider, moves drag the slider by
 * that offset, and the end of the touch settles on a state through setOn. setOn stores the state,
 * moves or animates the picture to the matching end and reports the change.
 */
#include "extensions/ControlSwitch.h"

#include "actions/ActionTween.h"
#include "core/Touch.h"
#include "extensions/ControlSwitchSprite.h"
#include "extensions/RetainedField.h"
#include "sprites-text-menus/Label.h"

namespace tesmo::extension
{

namespace
{

constexpr float kSwitchTweenSeconds = 0.2f;
constexpr const char* kSwitchPartRefused = "ControlSwitch: a part that is or holds the switch is refused";

} // namespace

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite)
{
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                     Label* onLabel, Label* offLabel)
{
    // Deleted directly on failure, since only an initialised switch reaches the autorelease pool.
    auto* control = new ControlSwitch();
    if (control->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel))
    {
        control->autorelease();
        return control;
    }
    delete control;
    return nullptr;
}

ControlSwitch::ControlSwitch() = default;

ControlSwitch::~ControlSwitch()
{
    dropRetained(_switchSprite);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite)
{
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel)
{
    if (isControlInitialised() ||
        refusesHolders({onSprite, offSprite, thumbSprite, onLabel, offLabel}, kSwitchPartRefused))
        return false;
    // Made first, so that a refused part leaves this control as it was.
    ControlSwitchSprite* picture =
        ControlSwitchSprite::create(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    if (picture == nullptr || !Control::init())
        return false;
    _on = true;
    // The field keeps its own reference beside the child list's; the destructor drops it.
    setRetained(this, _switchSprite, picture, kSwitchPartRefused);
    const Size size = picture->getContentSize();
    // The control takes the picture's size, so centring the picture makes the two cover the same
    // area.
    picture->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(picture);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    return true;
}

void ControlSwitch::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    held.push_back(_switchSprite);
}

void ControlSwitch::setOn(bool isOn)
{
    setOn(isOn, false);
}

void ControlSwitch::setOn(bool isOn, bool animated)
{
    // The state changes and the event goes out at once, so with animation a handler reads the new
    // state while the slider is still moving. Setting the same state again is reported too.
    _on = isOn;
    if (_switchSprite != nullptr)
    {
        const float target = _on ? _switchSprite->getOnPosition() : _switchSprite->getOffPosition();
        // The tween starts from the slider's present place, so a switch released halfway carries
        // on from there. It finds the property by its key, so that string has to match the one the
        // picture handles.
        if (animated)
            _switchSprite->runAction(ActionTween::create(kSwitchTweenSeconds, "sliderXPosition",
                                                         _switchSprite->getSliderXPosition(), target));
        else
            _switchSprite->setSliderXPosition(target);
    }
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSwitch::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (_switchSprite != nullptr)
        _switchSprite->setOpacity(enabled ? 255 : 128);
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch)
{
    if (touch == nullptr)
        return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

bool ControlSwitch::onTouchBegan(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr || _switchSprite == nullptr || !isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    // Stays false unless a move arrives, which is how finishTouch tells a tap from a drag.
    _moved = false;
    const Vec2 location = locationFromTouch(touch);
    // Keeps the slider from jumping to the finger. A touch at 70 with the slider at -10 stores 80,
    // and a move to 90 then puts the slider at 10.
    _initialTouchXPosition = location.x - _switchSprite->getSliderXPosition();
    if (Sprite* thumb = _switchSprite->getThumbSprite())
        thumb->setColor(Color3B::GRAY);
    _switchSprite->needsLayout();
    return true;
}

void ControlSwitch::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr || _switchSprite == nullptr)
        return;
    // There is no minimum distance: a single move event makes this a drag.
    _moved = true;
    const Vec2 location = locationFromTouch(touch);
    _switchSprite->setSliderXPosition(location.x - _initialTouchXPosition);
}

void ControlSwitch::onTouchEnded(Touch* touch, Event* /*event*/)
{
    finishTouch(touch);
}

void ControlSwitch::onTouchCancelled(Touch* touch, Event* /*event*/)
{
    // A cancelled touch settles like a release. Otherwise the slider could be left between its
    // ends and the thumb gray.
    finishTouch(touch);
}

void ControlSwitch::finishTouch(Touch* touch)
{
    if (touch == nullptr || _switchSprite == nullptr)
        return;
    if (Sprite* thumb = _switchSprite->getThumbSprite())
        thumb->setColor(Color3B::WHITE);
    if (_moved)
    {
        const Vec2 location = locationFromTouch(touch);
        // After a drag the finger's place decides, not the slider's: on a 100 wide picture, 50 and
        // beyond is on and 49 is off.
        setOn(location.x >= _switchSprite->getContentSize().width / 2, true);
    }
    else
    {
        // A tap flips the state wherever it lands on the switch.
        setOn(!_on, true);
    }
}

} // namespace tesmo::extension
