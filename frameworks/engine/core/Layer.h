#pragma once

#include "core/EventKeyboard.h"
#include "core/EventTouch.h"
#include "core/Node.h"
#include "core/Touch.h"

#include <string>
#include <vector>

namespace tesmo
{

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;

// A full-window node that can listen to touches, keys and the accelerometer. Each
// input it switches on gets its own listener at the layer's scene-graph priority (a
// touch listener may take a fixed priority instead); the handlers pass the input to
// the script engine for layers built under one, and native subclasses override them.
// The device's accelerometer stays on while any layer has it switched on.
class Layer : public Node
{
public:
    static Layer* create();

    bool init() override;
    std::string getDescription() const override;

    // Retired hooks, kept so that old subclasses still build; nothing calls them.
    virtual bool ccTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
    virtual void ccTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
    virtual void ccTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
    virtual void ccTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
    virtual void ccTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
    virtual void ccTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
    virtual void ccTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
    virtual void ccTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

    // Handlers of the touch listeners. onTouchBegan claims the touch when it returns true.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void didAccelerate(Acceleration* /*acceleration*/) {}
    virtual void onAcceleration(Acceleration* acceleration, Event* event);

    virtual void registerWithTouchDispatcher() {}

    // Changing either while touch is on replaces the installed listener.
    virtual void setTouchMode(Touch::DispatchMode mode);
    virtual Touch::DispatchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Takes effect only while the accelerometer is on and the layer is running.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);

    virtual void keyPressed(int /*keyCode*/) {}
    virtual void keyReleased(int /*keyCode*/) {}
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}

    bool isTouchEnabled() const { return _touchEnabled; }
    void setTouchEnabled(bool enabled);
    // 0 places the touch listener at the layer's scene-graph priority; any other value is the
    // fixed priority it is added with. Changing it while touch is on replaces the listener.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return _touchPriority; }

    // Also switches touch off when the listener has a fixed priority: the dispatcher would
    // otherwise keep delivering to a layer that is gone from the scene or destroyed.
    void cleanup() override;

    // Whether a script has set any of the layer's switches; until then the scripts' getters
    // answer nothing, though the fields hold their defaults.
    bool hasScriptSettings() const { return _hasScriptSettings; }
    void noteScriptSettings() { _hasScriptSettings = true; }

    // Send the touch to the script engine; its result, or 0 unless the layer runs under Lua.
    int executeScriptTouchHandler(EventTouch::EventCode eventCode, Touch* touch, Event* event);
    int executeScriptTouchesHandler(EventTouch::EventCode eventCode, const std::vector<Touch*>& touches,
                                    Event* event);

protected:
    Layer();
    ~Layer() override;

    void installTouchListener();
    void removeTouchListener();
    void restartTouchListener();
    void sendScriptEvent(ScriptEventType type, void* record) const;

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    // Retained while installed.
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    Touch::DispatchMode _touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
    int _touchPriority = 0;
    bool _hasScriptSettings = false;
};

} // namespace tesmo
