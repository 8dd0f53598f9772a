#pragma once

#include "core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tesmo
{

class Event;
class Node;

// The receiving end of events. The dispatcher owns the registration state
// (registered, priority, node, paused); users own the enabled switch.
class EventListener : public Ref
{
public:
    enum class Type : int32_t
    {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    ~EventListener() override;

    // Whether the listener has what it needs to be registered.
    virtual bool checkAvailable();
    // A fresh, unregistered, autoreleased copy with the same callbacks.
    virtual EventListener* clone() = 0;

    // A disabled listener keeps its registration and place but receives nothing.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }

    // 0 marks a scene-graph listener; lower values are called first.
    void setFixedPriority(int32_t fixedPriority) { _fixedPriority = fixedPriority; }
    int32_t getFixedPriority() const { return _fixedPriority; }

    // Not retained: a node removes its listeners when it goes away.
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }

    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }

    // What the dispatcher calls for every event that is not a touch.
    const std::function<void(Event*)>& getCallback() const { return _onEvent; }

protected:
    EventListener();

    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int32_t _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;
};

} // namespace tesmo
