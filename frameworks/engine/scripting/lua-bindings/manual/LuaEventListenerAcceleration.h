#pragma once

namespace tesmo
{

class EventListenerAcceleration;

// Makes acceleration listeners whose callback hands each sample to the Lua function that
// ScriptHandlerMgr holds for the listener at that moment (handler type 36).
class LuaEventListenerAcceleration
{
public:
    // Autoreleased, or null when the listener cannot be made.
    static EventListenerAcceleration* create();
};

} // namespace tesmo
