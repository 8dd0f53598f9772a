/*
 * Constructs touch events with room for MAX_TOUCHES pointers reserved up front.
 */
#include "core/EventTouch.h"

namespace tesmo
{

EventTouch::EventTouch() : Event(Type::TOUCH)
{
    _touches.reserve(MAX_TOUCHES);
}

EventTouch::~EventTouch() = default;

} // namespace tesmo
