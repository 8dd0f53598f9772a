#pragma once

#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"

namespace tesmo::bindings
{

// A Lua function held by native callbacks; copies of a callback share one hold (through a
// shared pointer), and the last one to go releases the function, when a script engine is still
// there to take it back.
class LuaFunctionHold
{
public:
    explicit LuaFunctionHold(int handler) : _handler(handler) {}
    ~LuaFunctionHold()
    {
        if (_handler == 0)
            return;
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptHandler(_handler);
    }
    LuaFunctionHold(const LuaFunctionHold&) = delete;
    LuaFunctionHold& operator=(const LuaFunctionHold&) = delete;

    int handler() const { return _handler; }

private:
    int _handler;
};

} // namespace tesmo::bindings
