/*
 * Tags the event as KEYBOARD and stores its code and press state.
 */
#include "core/EventKeyboard.h"

namespace tesmo
{

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed)
{
}

EventKeyboard::~EventKeyboard() = default;

} // namespace tesmo
