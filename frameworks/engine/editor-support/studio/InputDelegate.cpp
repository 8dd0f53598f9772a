/*
 * Turns on/off switches for touch, accelerometer and keypad into listeners on the Director's event
 * dispatcher, with lambdas that forward events to virtual handlers a subclass can override. Each
 * kind has a flag and a listener slot: a setter that changes the flag empties the slot first and,
 * when enabling, fills it again through addListener. Touch mode and priority are used when the
 * touch listener is built, so changing them while touch is on rebuilds it. The lambdas hold a bare
 * pointer to the delegate, so the destructor has to take the listeners off.
 */
#include "editor-support/studio/InputDelegate.h"

#include "core/AccelerometerCount.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/EventListenerTouchOneByOne.h"

namespace studio
{

namespace
{

// The one mode that is tested for; any other value, 0 or 2 alike, gives the all-at-once listener.
constexpr int kOneByOne = 1;
// For the accelerometer and keyboard listeners; setTouchPriority does not move them.
constexpr int kDeviceListenerPriority = -1;

// Null when there is no Director: asking does not create one, which matters when a delegate is
// destroyed after the Director.
tesmo::EventDispatcher* dispatcher()
{
    tesmo::Director* director = tesmo::Director::getInstanceIfCreated();
    return director != nullptr ? director->getEventDispatcher() : nullptr;
}

// Takes the listener off the dispatcher and forgets it; harmless for none.
void dropListener(tesmo::EventListener*& listener)
{
    if (listener == nullptr)
        return;
    // With the Director gone there is nothing to unregister from, but the reference taken in
    // addListener must still be given back.
    if (tesmo::EventDispatcher* events = dispatcher())
        events->removeEventListener(listener);
    listener->release();
    // Emptying the slot makes a second drop a no-op instead of a second release.
    listener = nullptr;
}

// Holds the listener and registers it; the reference lets it outlive a removal by others.
void addListener(tesmo::EventListener*& slot, tesmo::EventListener* listener, int priority)
{
    tesmo::EventDispatcher* events = dispatcher();
    if (events == nullptr)
        return;
    // Paired with the release in dropListener. The slot must be empty by now, or the reference it
    // held would be lost.
    listener->retain();
    slot = listener;
    events->addEventListenerWithFixedPriority(listener, priority);
}

} // namespace

InputDelegate::~InputDelegate()
{
    dropListener(_touchListener);
    dropListener(_accelerometerListener);
    dropListener(_keyboardListener);
    // Only this delegate's own request ends: other users keep the device running.
    if (_accelerometerEnabled)
        tesmo::countAccelerometerLayer(false);
}

bool InputDelegate::isTouchEnabled() const
{
    return _touchEnabled;
}

void InputDelegate::addTouchListener()
{
    if (_touchMode == kOneByOne)
    {
        auto* listener = tesmo::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](tesmo::Touch* touch, tesmo::Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](tesmo::Touch* touch, tesmo::Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](tesmo::Touch* touch, tesmo::Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](tesmo::Touch* touch, tesmo::Event* event)
        { onTouchCancelled(touch, event); };
        addListener(_touchListener, listener, _touchPriority);
        return;
    }
    auto* listener = tesmo::EventListenerTouchAllAtOnce::create();
    using Touches = const std::vector<tesmo::Touch*>&;
    listener->onTouchesBegan = [this](Touches touches, tesmo::Event* event) { onTouchesBegan(touches, event); };
    listener->onTouchesMoved = [this](Touches touches, tesmo::Event* event) { onTouchesMoved(touches, event); };
    listener->onTouchesEnded = [this](Touches touches, tesmo::Event* event) { onTouchesEnded(touches, event); };
    listener->onTouchesCancelled = [this](Touches touches, tesmo::Event* event)
    { onTouchesCancelled(touches, event); };
    addListener(_touchListener, listener, _touchPriority);
}

void InputDelegate::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    // The old listener goes before a new one is added, so touches are not delivered twice.
    dropListener(_touchListener);
    if (enabled)
        addTouchListener();
}

bool InputDelegate::isAccelerometerEnabled() const
{
    return _accelerometerEnabled;
}

void InputDelegate::setAccelerometerEnabled(bool enabled)
{
    // The early return keeps the shared count balanced: enabling twice adds one request, so a
    // single disable, or the destructor, ends it.
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    dropListener(_accelerometerListener);
    tesmo::countAccelerometerLayer(enabled);
    if (!enabled)
        return;
    auto* listener = tesmo::EventListenerAcceleration::create(
        [this](tesmo::Acceleration* acceleration, tesmo::Event* event) { onAcceleration(acceleration, event); });
    addListener(_accelerometerListener, listener, kDeviceListenerPriority);
}

bool InputDelegate::isKeypadEnabled() const
{
    return _keypadEnabled;
}

void InputDelegate::setKeypadEnabled(bool enabled)
{
    if (_keypadEnabled == enabled)
        return;
    _keypadEnabled = enabled;
    dropListener(_keyboardListener);
    if (!enabled)
        return;
    // Press and release share one listener, so they go on and off together.
    auto* listener = tesmo::EventListenerKeyboard::create();
    listener->onKeyPressed = [this](tesmo::EventKeyboard::KeyCode key, tesmo::Event* event) { onKeyPressed(key, event); };
    listener->onKeyReleased = [this](tesmo::EventKeyboard::KeyCode key, tesmo::Event* event)
    { onKeyReleased(key, event); };
    addListener(_keyboardListener, listener, kDeviceListenerPriority);
}

void InputDelegate::setTouchMode(int mode)
{
    if (_touchMode == mode)
        return;
    _touchMode = mode;
    // While touch is off the mode is only stored and takes effect at the next enabling.
    if (_touchEnabled)
    {
        // Off and on again, because setTouchEnabled returns at once when the flag does not change.
        // Both calls are virtual, so a subclass that overrides setTouchEnabled sees the switch go
        // off and on.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int InputDelegate::getTouchMode() const
{
    return _touchMode;
}

void InputDelegate::setTouchPriority(int priority)
{
    if (_touchPriority == priority)
        return;
    _touchPriority = priority;
    if (_touchEnabled)
    {
        // The dispatcher was given the priority at registration, so a new one needs a new
        // registration: going from -1 to 5 with touch on drops the listener added at -1 and adds
        // another at 5.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int InputDelegate::getTouchPriority() const
{
    return _touchPriority;
}

void InputDelegate::didAccelerate(tesmo::Acceleration* /*acceleration*/) {}
bool InputDelegate::ccTouchBegan(tesmo::Touch* /*touch*/, tesmo::Event* /*event*/)
{
    return false;
}
void InputDelegate::ccTouchMoved(tesmo::Touch* /*touch*/, tesmo::Event* /*event*/) {}
void InputDelegate::ccTouchEnded(tesmo::Touch* /*touch*/, tesmo::Event* /*event*/) {}
void InputDelegate::ccTouchCancelled(tesmo::Touch* /*touch*/, tesmo::Event* /*event*/) {}
void InputDelegate::ccTouchesBegan(const std::vector<tesmo::Touch*>& /*touches*/, tesmo::Event* /*event*/) {}
void InputDelegate::ccTouchesMoved(const std::vector<tesmo::Touch*>& /*touches*/, tesmo::Event* /*event*/) {}
void InputDelegate::ccTouchesEnded(const std::vector<tesmo::Touch*>& /*touches*/, tesmo::Event* /*event*/) {}
void InputDelegate::ccTouchesCancelled(const std::vector<tesmo::Touch*>& /*touches*/, tesmo::Event* /*event*/) {}
void InputDelegate::onAcceleration(tesmo::Acceleration* /*acceleration*/, tesmo::Event* /*event*/) {}
void InputDelegate::onKeyPressed(tesmo::EventKeyboard::KeyCode /*keyCode*/, tesmo::Event* /*event*/) {}
void InputDelegate::onKeyReleased(tesmo::EventKeyboard::KeyCode /*keyCode*/, tesmo::Event* /*event*/) {}
// Whatever an override returns is passed on by the one-by-one listener's lambda as its answer to
// the touch; this default says true.
bool InputDelegate::onTouchBegan(tesmo::Touch* /*touch*/, tesmo::Event* /*event*/)
{
    return true;
}
void InputDelegate::onTouchMoved(tesmo::Touch* /*touch*/, tesmo::Event* /*event*/) {}
void InputDelegate::onTouchEnded(tesmo::Touch* /*touch*/, tesmo::Event* /*event*/) {}
void InputDelegate::onTouchCancelled(tesmo::Touch* /*touch*/, tesmo::Event* /*event*/) {}
void InputDelegate::onTouchesBegan(const std::vector<tesmo::Touch*>& /*touches*/, tesmo::Event* /*event*/) {}
void InputDelegate::onTouchesMoved(const std::vector<tesmo::Touch*>& /*touches*/, tesmo::Event* /*event*/) {}
void InputDelegate::onTouchesEnded(const std::vector<tesmo::Touch*>& /*touches*/, tesmo::Event* /*event*/) {}
void InputDelegate::onTouchesCancelled(const std::vector<tesmo::Touch*>& /*touches*/, tesmo::Event* /*event*/) {}

} // namespace studio
