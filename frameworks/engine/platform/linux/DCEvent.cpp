/*
 * Adds custom events to DCAgent's record, under a different selector name for each overload so
 * that labelled events can be told apart.
 */
#include "platform/linux/DCEvent.h"

#include "platform/linux/DCAgent.h"

namespace tesmo::platform
{

void DCEvent::onEvent(const std::string& eventId)
{
    DCAgent::recorder().record("DCEvent", "onEvent:", {eventId});
}

void DCEvent::onEvent(const std::string& eventId, const std::string& label)
{
    DCAgent::recorder().record("DCEvent", "onEvent:label:", {eventId, label});
}

} // namespace tesmo::platform
