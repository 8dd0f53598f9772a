#pragma once

#include "core/Ref.h"

#include <cstdint>

namespace tesmo
{

class Node;

// What the dispatcher hands to listeners. Producers keep events in automatic or
// member storage and dispatch them synchronously; nobody retains an event.
class Event : public Ref
{
public:
    enum class Type : int32_t
    {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }

    // Ends the delivery of this event after the listener that is being called.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // The node of the listener being called; null for a listener without a node.
    Node* getCurrentTarget() const { return _currentTarget; }

protected:
    friend class EventDispatcher;

    void setCurrentTarget(Node* target) { _currentTarget = target; }
    // Producers reuse their events, so every dispatch starts with the flag cleared.
    void resetStopped() { _isStopped = false; }

    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

} // namespace tesmo
