/*
 * Turns a layer's input switches into event listeners and passes what they hear to the script
 * engine. Each switch that goes on creates a listener whose callbacks capture the layer, adds it
 * to the dispatcher and keeps one reference; switching off, or destroying the layer, removes the
 * listener and gives that reference back. Touch settings are read only when the touch listener is
 * built, so a change to one replaces the listener. The accelerometer is shared by the layers
 * through one count, and only its first and last user reach the device.
 */
#include "core/Layer.h"

#include "core/AccelerometerCount.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/KeepAlive.h"
#include "core/ScriptEngineManager.h"
#include "core/StringUtils.h"
#include "platform/Device.h"

namespace tesmo
{

namespace
{

// Layers (and other users) that have the accelerometer switched on: the device runs while there
// is one.
unsigned int s_accelerometerLayers = 0;

// The layer holds a reference to each listener it installs, so that the pointer stays good even
// when somebody else has taken the listener off the dispatcher.
template<class Listener>
void dropListener(EventDispatcher* dispatcher, Listener*& listener)
{
    // Callers need not check first: a listener that was never installed, or is already dropped, is
    // left alone.
    if (listener == nullptr)
        return;
    if (dispatcher != nullptr)
        dispatcher->removeEventListener(listener);
    // Released after the removal, so that the listener is still alive while the dispatcher looks
    // for it. The pointer is then cleared, which is what setTouchEnabled tests before it installs
    // a new one.
    listener->release();
    listener = nullptr;
}

} // namespace

// Only the steps from 0 to 1 and from 1 to 0 touch the device. With two layers on, the count is 2;
// switching one off leaves 1 and the device running, and switching off the second stops it. Calls
// must come in pairs, one on and one off for each user.
void countAccelerometerLayer(bool enabled)
{
    if (enabled)
    {
        if (s_accelerometerLayers++ == 0)
            Device::setAccelerometerEnabled(true);
    }
    else if (s_accelerometerLayers > 0 && --s_accelerometerLayers == 0)
    {
        // The test for a count above 0 comes first, so a surplus switch-off is ignored instead of
        // wrapping the unsigned count.
        Device::setAccelerometerEnabled(false);
    }
}

Layer::Layer()
{
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer()
{
    // A fixed-priority touch listener would outlive the layer it calls.
    dropListener(_eventDispatcher, _touchListener);
    dropListener(_eventDispatcher, _keyboardListener);
    dropListener(_eventDispatcher, _accelerationListener);
    // Gives back this layer's share of the count; otherwise the device would stay on after its
    // last user is gone.
    if (_accelerometerEnabled)
        countAccelerometerLayer(false);
}

// The caller gets an autoreleased layer and must retain it, or add it to a parent, to keep it. A
// layer whose init fails has not been autoreleased yet, so it is deleted directly and null is
// returned.
Layer* Layer::create()
{
    auto* layer = new Layer();
    if (layer->init())
    {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init()
{
    // The size is read once, here; nothing in this class follows a later change of the window.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const
{
    return StringUtils::format("<Layer | Tag = %d>", _tag);
}

// ---- Switching input on and off ----

void Layer::setTouchEnabled(bool enabled)
{
    // A repeated call changes nothing, so it cannot install a second listener over the first.
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (!enabled)
        removeTouchListener();
    else if (_touchListener == nullptr)
        installTouchListener();
}

void Layer::removeTouchListener()
{
    dropListener(_eventDispatcher, _touchListener);
}

void Layer::restartTouchListener()
{
    // With touch off the new setting is merely stored, and the next install picks it up.
    if (!_touchEnabled)
        return;
    // Both calls are needed: switching on while the flag is still set would return at once and
    // keep the listener with its old settings.
    setTouchEnabled(false);
    setTouchEnabled(true);
}

void Layer::cleanup()
{
    // A script may call this directly, with no caller holding the layer across its handlers.
    KeepAlive keep(this);
    Node::cleanup();
    // Only a fixed-priority listener is dropped here; one at scene-graph priority stays installed,
    // and touch stays enabled.
    if (_touchListener != nullptr && _touchPriority != 0)
    {
        removeTouchListener();
        // Cleared along with the listener, so that a later setTouchEnabled(true) gets past its
        // equality test and installs a new one.
        _touchEnabled = false;
    }
}

// Builds the listener from the current mode, swallow flag and priority. _touchListener must be
// null on entry, since it is overwritten without a release. The callbacks hold a bare pointer to
// the layer and do not keep it alive, so the listener has to be dropped before the layer is gone.
void Layer::installTouchListener()
{
    if (_eventDispatcher == nullptr)
        return;
    if (_touchMode == Touch::DispatchMode::ONE_BY_ONE)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        // Swallowing applies in this mode alone; the all-at-once branch does not read the flag.
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    }
    else
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event)
        { onTouchesBegan(touches, event); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event)
        { onTouchesMoved(touches, event); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event)
        { onTouchesEnded(touches, event); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event)
        { onTouchesCancelled(touches, event); };
        _touchListener = listener;
    }
    // This is the reference that dropListener later releases.
    _touchListener->retain();
    if (_touchPriority != 0)
        _eventDispatcher->addEventListenerWithFixedPriority(_touchListener, _touchPriority);
    else
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(Touch::DispatchMode mode)
{
    if (_touchMode == mode)
        return;
    _touchMode = mode;
    restartTouchListener();
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (_swallowsTouches == swallowsTouches)
        return;
    _swallowsTouches = swallowsTouches;
    restartTouchListener();
}

void Layer::setTouchPriority(int priority)
{
    if (_touchPriority == priority)
        return;
    _touchPriority = priority;
    restartTouchListener();
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled)
        return;
    _keyboardEnabled = enabled;
    // Without a dispatcher just the flag changes, and no listener is created.
    if (_eventDispatcher == nullptr)
        return;
    dropListener(_eventDispatcher, _keyboardListener);
    if (!enabled)
        return;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
    listener->retain();
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    _keyboardListener = listener;
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    // Counted before the dispatcher is checked, so that the count follows the flag in every case;
    // the destructor relies on the flag to know whether it has a share to give back.
    countAccelerometerLayer(enabled);
    if (_eventDispatcher == nullptr)
        return;
    dropListener(_eventDispatcher, _accelerationListener);
    if (!enabled)
        return;
    auto* listener = EventListenerAcceleration::create([this](Acceleration* acceleration, Event* event)
                                                       { onAcceleration(acceleration, event); });
    listener->retain();
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    _accelerationListener = listener;
}

void Layer::setAccelerometerInterval(double interval)
{
    // The interval is not stored: a call made too early is lost and must be repeated once the
    // layer runs with the accelerometer on.
    if (!_accelerometerEnabled || !_running)
        return;
    Device::setAccelerometerInterval(static_cast<float>(interval));
}

// ---- Script forwarding ----

void Layer::sendScriptEvent(ScriptEventType type, void* record) const
{
    // With no script engine the event is dropped. The records passed in are locals of the
    // handlers, so they are valid only until the call returns.
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine == nullptr)
        return;
    ScriptEvent event{type, record};
    engine->sendEvent(&event);
}

int Layer::executeScriptTouchHandler(EventTouch::EventCode eventCode, Touch* touch, Event* event)
{
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    // Touches go to Lua layers only, while acceleration and key events go to a layer of any script
    // type but None.
    if (_scriptType != ScriptType::Lua || engine == nullptr)
        return 0;
    ScriptTouchRecord record{static_cast<int>(eventCode), this, touch, event};
    ScriptEvent scriptEvent{ScriptEventType::LayerTouch, &record};
    return engine->sendEvent(&scriptEvent);
}

int Layer::executeScriptTouchesHandler(EventTouch::EventCode eventCode, const std::vector<Touch*>& touches,
                                       Event* event)
{
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (_scriptType != ScriptType::Lua || engine == nullptr)
        return 0;
    ScriptTouchesRecord record{static_cast<int>(eventCode), this, touches, event};
    ScriptEvent scriptEvent{ScriptEventType::LayerTouches, &record};
    return engine->sendEvent(&scriptEvent);
}

bool Layer::onTouchBegan(Touch* touch, Event* event)
{
    // A layer outside Lua claims every touch by default. Under Lua the script decides: a result of
    // 0, which is also what a missing engine gives, leaves the touch unclaimed.
    if (_scriptType != ScriptType::Lua)
        return true;
    return executeScriptTouchHandler(EventTouch::EventCode::BEGAN, touch, event) != 0;
}

void Layer::onTouchMoved(Touch* touch, Event* event)
{
    executeScriptTouchHandler(EventTouch::EventCode::MOVED, touch, event);
}

void Layer::onTouchEnded(Touch* touch, Event* event)
{
    executeScriptTouchHandler(EventTouch::EventCode::ENDED, touch, event);
}

void Layer::onTouchCancelled(Touch* touch, Event* event)
{
    executeScriptTouchHandler(EventTouch::EventCode::CANCELLED, touch, event);
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event)
{
    // The script's result is ignored, since the callbacks for whole sets of touches have no claim
    // to report.
    executeScriptTouchesHandler(EventTouch::EventCode::BEGAN, touches, event);
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event)
{
    executeScriptTouchesHandler(EventTouch::EventCode::MOVED, touches, event);
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    executeScriptTouchesHandler(EventTouch::EventCode::ENDED, touches, event);
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event)
{
    executeScriptTouchesHandler(EventTouch::EventCode::CANCELLED, touches, event);
}

void Layer::onAcceleration(Acceleration* acceleration, Event* /*event*/)
{
    if (_scriptType == ScriptType::None)
        return;
    ScriptObjectRecord record{this, acceleration};
    sendScriptEvent(ScriptEventType::Accelerometer, &record);
}

// Key presses are not forwarded, so a script hears of a key when it is released.
void Layer::onKeyPressed(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* /*event*/)
{
    if (_scriptType == ScriptType::None)
        return;
    ScriptKeyRecord record{static_cast<int>(keyCode), this};
    sendScriptEvent(ScriptEventType::Keypad, &record);
}

} // namespace tesmo
