/*
 * Keeps one process-wide slot, created on first use, through which a Lua stack started on one
 * thread reaches the taker; a stack whose init() fails is released and handed over as null.
 */
#include "scripting/lua-bindings/manual/LuaStackAhead.h"

#include "scripting/lua-bindings/manual/LuaBridge.h"

namespace tesmo
{

namespace
{

AheadSlot<LuaStack>& slot()
{
    static AheadSlot<LuaStack> started;
    return started;
}

} // namespace

LuaStackAhead LuaStackAhead::promise()
{
    return LuaStackAhead(slot().promise());
}

void LuaStackAhead::fulfil()
{
    auto* stack = new LuaStack();
    if (!stack->init())
    {
        stack->release();
        stack = nullptr;
    }
    slot().fulfil(stack);
}

LuaStack* LuaStackAhead::take()
{
    LuaStack* stack = slot().take();
    if (stack != nullptr)
        LuaBridge::setLuaState(stack->getLuaState());
    return stack;
}

} // namespace tesmo
