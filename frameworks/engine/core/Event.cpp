/*
 * Stores the type that the dispatcher switches on for delivery.
 */
#include "core/Event.h"

namespace tesmo
{

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

} // namespace tesmo
