/*
 * Gives Lua functions integer ids, held in two registry tables: one maps a function to its id, the
 * other an id to its retain count. Retaining a function fills both tables; calling by id searches
 * the first one, pushes the function and runs it through the LuaStack of the stored state. That
 * state has to be set first, since lookups and calls return 0 while it is null.
 */
#include "scripting/lua-bindings/manual/LuaBridge.h"

#include "core/NumericConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaRegistryTable.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace tesmo
{

namespace
{

constexpr const char* kFunctionIds = "lua_bridge_function_id";
constexpr const char* kFunctionRetains = "lua_bridge_function_id_retain";

} // namespace

lua_State* LuaBridge::s_luaState = nullptr;
int LuaBridge::s_newFunctionId = 0;

LuaStack* LuaBridge::getStack()
{
    return LuaEngine::getInstance()->getLuaStack();
}

int LuaBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCountReturn)
{
    if (!lua_isfunction(L, functionIndex))
        return 0;
    // The pushes below would shift a relative index, so it is made absolute: with 5 values on the
    // stack, -1 becomes 5. Pseudo-indices, from LUA_REGISTRYINDEX down, stay as they are.
    if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX)
        functionIndex = lua_gettop(L) + functionIndex + 1;

    bindings::pushOrCreateRegistryTable(L, kFunctionIds);     // ids
    bindings::pushOrCreateRegistryTable(L, kFunctionRetains); // ids retains

    lua_pushvalue(L, functionIndex);
    lua_rawget(L, -3); // ids retains id
    // A function not yet in the table reads as nil and gives 0, which is never handed out because
    // the counter is raised before use.
    int functionId = lua_type(L, -1) == LUA_TNUMBER ? truncateToInt(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    if (functionId == 0)
    {
        functionId = ++s_newFunctionId;
        lua_pushvalue(L, functionIndex);
        lua_pushinteger(L, functionId);
        // At this point -4 is the id table, below the retain table, the function and the id.
        lua_rawset(L, -4);
    }

    lua_pushinteger(L, functionId);
    lua_rawget(L, -2);
    // A missing count reads as 0, so the first retain stores 1 and the second 2.
    const int retainCount = (lua_type(L, -1) == LUA_TNUMBER ? truncateToInt(lua_tonumber(L, -1)) : 0) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, functionId);
    lua_pushinteger(L, retainCount);
    lua_rawset(L, -3);

    lua_pop(L, 2);
    if (retainCountReturn != nullptr)
        *retainCountReturn = retainCount;
    return functionId;
}

int LuaBridge::pushLuaFunctionById(int functionId)
{
    lua_State* L = s_luaState;
    if (L == nullptr)
        return 0;
    lua_pushstring(L, kFunctionIds);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return 0;
    }
    // The table is keyed by function, so finding an id means walking the entries.
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) // ids function id
    {
        const int id = lua_type(L, -1) == LUA_TNUMBER ? truncateToInt(lua_tonumber(L, -1)) : 0;
        // Removing only the id leaves the function on top, as the key lua_next continues from or
        // as the result on a match.
        lua_pop(L, 1);
        if (id == functionId)
            return -1; // ids function
    }
    lua_pop(L, 1);
    return 0;
}

int LuaBridge::executeFunctionById(int functionId, const LuaValueDict* argument)
{
    lua_State* L = s_luaState;
    LuaStack* stack = L != nullptr ? LuaStack::fromLuaState(L) : nullptr;
    if (stack == nullptr)
        return 0;
    // pushLuaFunctionById leaves the id table below the function; the call removes only the
    // function and its argument, so the old height is restored by hand.
    const int top = lua_gettop(L);
    int result = 0;
    if (pushLuaFunctionById(functionId) == -1)
    {
        int argumentCount = 0;
        if (argument != nullptr)
        {
            stack->pushLuaValueDict(*argument);
            argumentCount = 1;
        }
        result = stack->executeFunction(argumentCount);
    }
    lua_settop(L, top);
    return result;
}

} // namespace tesmo
