#pragma once

#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include <lua.hpp>
#include <span>
#include <string>

namespace tesmo::bindings
{

// Every binding that takes a handler number from a script, with the numbers it takes. A number
// outside them used to register a handler nothing ever calls, silently; each such binding now reads
// its number here, which refuses the others with one log line and so registers nothing.
// A binding that takes a handler number gets a rule here and reads it only through `read`.
enum class HandlerNumberCall
{
    ScrollViewRegister,
    ScrollViewUnregister,
    TableViewRegister,
    TableViewUnregister,
    WebSocketRegister,
    WebSocketUnregister,
    AssetsManagerSetDelegate,
    ControlRegister,
    ControlUnregister,
    TouchOneByOneRegister,
    TouchAllAtOnceRegister,
    KeyboardRegister,
    MouseRegister,
    HandlerMgrRegister,
    HandlerMgrUnregister,
};

struct HandlerNumber
{
    int number;
    // What the handler of that number hears; null where the number names itself (a handler type).
    const char* meaning;
};

struct HandlerNumberRule
{
    HandlerNumberCall call;
    // "cc.TableView:registerScriptHandler", as the log names it.
    const char* name;
    // The stack position of the number and the number of stack values the call takes.
    int position;
    int stackValues;
    // An offset adds `base` (the handler type of number 0); a mask sets handler type base + i for
    // each bit i, and takes any mask of the bits listed.
    bool mask;
    int base;
    // It removes a handler rather than registering one.
    bool removes;
    std::span<const HandlerNumber> numbers;
};

class HandlerNumberRules
{
public:
    // Every rule, in the order of HandlerNumberCall.
    static std::span<const HandlerNumberRule> all();
    static const HandlerNumberRule& of(HandlerNumberCall call);

    // The number at the call's position with its fraction dropped, when the call takes it;
    // otherwise logs "<call>: handler number <n> is not one it takes (<numbers>); <consequence>"
    // (once per call and number in a Lua state) and gives false.
    static bool read(lua_State* L, HandlerNumberCall call, int* number);
    // The handler type an accepted offset stands for.
    static ScriptHandlerMgr::HandlerType typeOf(HandlerNumberCall call, int number);
    // The numbers as the log line lists them: "0 open, 1 message" or "0 to 2, 4 to 33".
    static std::string describe(const HandlerNumberRule& rule);

private:
    static bool takes(const HandlerNumberRule& rule, double number);
};

} // namespace tesmo::bindings
