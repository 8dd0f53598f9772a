/*
 * Constructs mouse events, passing Type::MOUSE to the base class.
 */
#include "core/EventMouse.h"

namespace tesmo
{

EventMouse::EventMouse(MouseEventType mouseEventType) : Event(Type::MOUSE), _mouseEventType(mouseEventType) {}

EventMouse::~EventMouse() = default;

} // namespace tesmo
