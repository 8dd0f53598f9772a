/*
 * Declares a key listener with two optional callbacks, each given the key code and the event; the
 * constructor and init are private, so instances come from create or clone.
 */
#pragma once

#include "core/EventKeyboard.h"
#include "core/EventListener.h"

#include <functional>
#include <string>

namespace tesmo
{

class EventListenerKeyboard : public EventListener
{
public:
    static const std::string LISTENER_ID;

    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    static EventListenerKeyboard* create();
    ~EventListenerKeyboard() override;

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

private:
    EventListenerKeyboard();
    bool init();
};

} // namespace tesmo
