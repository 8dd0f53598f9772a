#include "core/ScriptEvent.h"

#include <cstring>

namespace tesmo
{

namespace
{

// Copies at most capacity - 1 bytes and zero-fills the rest, so the name is
// always terminated; null gives an empty name.
void copyTerminatedName(char (&destination)[CommonEventData::kNameCapacity], const char* source)
{
    std::memset(destination, 0, sizeof(destination));
    if (source == nullptr)
        return;
    const size_t length = strnlen(source, sizeof(destination) - 1);
    std::memcpy(destination, source, length);
}

} // namespace

CommonEventData::CommonEventData(int handlerId, const char* name, Ref* source, const char* sourceClassName)
    : handler(handlerId), eventSource(source)
{
    copyTerminatedName(eventName, name);
    copyTerminatedName(eventSourceClassName, sourceClassName);
}

} // namespace tesmo
