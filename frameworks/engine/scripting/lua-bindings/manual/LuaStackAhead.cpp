#include "scripting/lua-bindings/manual/LuaStackAhead.h"

#include "core/AheadSlot.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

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
    slot().promise();
    return {};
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

LuaStackAhead::~LuaStackAhead()
{
    if (!_owner)
        return;
    if (LuaStack* untaken = slot().take())
        untaken->release();
}

} // namespace tesmo
