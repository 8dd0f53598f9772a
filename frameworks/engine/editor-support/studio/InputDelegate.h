#pragma once

#include "core/EventKeyboard.h"

#include <vector>

namespace tesmo
{
class Acceleration;
class Event;
class EventListener;
class Touch;
} // namespace tesmo

namespace studio
{

// Touch, accelerometer and keypad input for a scene controller: each kind, once enabled, has a
// listener of fixed priority on the Director's event dispatcher calling the handlers below, which
// do nothing here. The accelerometer requests join those of layers, so the device stops only
// with the last one's end.
class InputDelegate
{
public:
    InputDelegate() = default;
    virtual ~InputDelegate();

    InputDelegate(const InputDelegate&) = delete;
    InputDelegate& operator=(const InputDelegate&) = delete;

    virtual bool isTouchEnabled() const;
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const;
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeypadEnabled() const;
    virtual void setKeypadEnabled(bool enabled);
    // 0: all touches at once; 1: one by one, swallowing.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const;
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const;

    virtual void didAccelerate(tesmo::Acceleration* acceleration);
    virtual bool ccTouchBegan(tesmo::Touch* touch, tesmo::Event* event);
    virtual void ccTouchMoved(tesmo::Touch* touch, tesmo::Event* event);
    virtual void ccTouchEnded(tesmo::Touch* touch, tesmo::Event* event);
    virtual void ccTouchCancelled(tesmo::Touch* touch, tesmo::Event* event);
    virtual void ccTouchesBegan(const std::vector<tesmo::Touch*>& touches, tesmo::Event* event);
    virtual void ccTouchesMoved(const std::vector<tesmo::Touch*>& touches, tesmo::Event* event);
    virtual void ccTouchesEnded(const std::vector<tesmo::Touch*>& touches, tesmo::Event* event);
    virtual void ccTouchesCancelled(const std::vector<tesmo::Touch*>& touches, tesmo::Event* event);
    virtual void onAcceleration(tesmo::Acceleration* acceleration, tesmo::Event* event);
    virtual void onKeyPressed(tesmo::EventKeyboard::KeyCode keyCode, tesmo::Event* event);
    virtual void onKeyReleased(tesmo::EventKeyboard::KeyCode keyCode, tesmo::Event* event);
    virtual bool onTouchBegan(tesmo::Touch* touch, tesmo::Event* event);
    virtual void onTouchMoved(tesmo::Touch* touch, tesmo::Event* event);
    virtual void onTouchEnded(tesmo::Touch* touch, tesmo::Event* event);
    virtual void onTouchCancelled(tesmo::Touch* touch, tesmo::Event* event);
    virtual void onTouchesBegan(const std::vector<tesmo::Touch*>& touches, tesmo::Event* event);
    virtual void onTouchesMoved(const std::vector<tesmo::Touch*>& touches, tesmo::Event* event);
    virtual void onTouchesEnded(const std::vector<tesmo::Touch*>& touches, tesmo::Event* event);
    virtual void onTouchesCancelled(const std::vector<tesmo::Touch*>& touches, tesmo::Event* event);

private:
    void addTouchListener();

    bool _touchEnabled = false;
    tesmo::EventListener* _touchListener = nullptr;
    bool _accelerometerEnabled = false;
    tesmo::EventListener* _accelerometerListener = nullptr;
    bool _keypadEnabled = false;
    tesmo::EventListener* _keyboardListener = nullptr;
    int _touchPriority = -1;
    int _touchMode = 0;
};

} // namespace studio
