#pragma once

#include <string>

namespace tesmo
{

class EventListenerCustom;

// Makes custom-event listeners whose callback hands each event to the Lua function that
// ScriptHandlerMgr holds for the listener at that moment (handler type 37).
class LuaEventListenerCustom
{
public:
    // Autoreleased, or null when the listener cannot be made.
    static EventListenerCustom* create(const std::string& eventName);
};

} // namespace tesmo
