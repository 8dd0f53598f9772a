/*
 * Tags the event as CUSTOM and copies the given name.
 */
#include "core/EventCustom.h"

namespace tesmo
{

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

EventCustom::~EventCustom() = default;

} // namespace tesmo
