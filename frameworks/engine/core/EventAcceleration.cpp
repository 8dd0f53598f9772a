/*
 * Tags the event as ACCELERATION and copies the sample it is given.
 */
#include "core/EventAcceleration.h"

namespace tesmo
{

EventAcceleration::EventAcceleration(const Acceleration& acceleration)
    : Event(Type::ACCELERATION), _acceleration(acceleration)
{
}

EventAcceleration::~EventAcceleration() = default;

} // namespace tesmo
