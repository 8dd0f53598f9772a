#include "scripting/lua-bindings/manual/LuaBindingSupport.h"

#include <cmath>
#include <cstring>

namespace tesmo::bindings
{

namespace
{

constexpr int kClassTable = lua_upvalueindex(1);
constexpr int kSubclassCache = lua_upvalueindex(2);

// True when the metatable on top of the stack is one the function accepted before; pops it.
bool popKnownSubclass(lua_State* L)
{
    if (!lua_istable(L, kSubclassCache))
    {
        lua_pop(L, 1);
        return false;
    }
    lua_rawget(L, kSubclassCache);
    const bool known = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return known;
}

void rememberSubclass(lua_State* L)
{
    if (!lua_istable(L, kSubclassCache) || !lua_getmetatable(L, 1))
        return;
    lua_pushboolean(L, 1);
    lua_rawset(L, kSubclassCache);
}

// True when position 1 is user data or an instance table of the type or one derived from it.
// An instance table in position 1 is replaced by its user data, as tolua++ does.
bool isHandleOfClass(lua_State* L, const char* type)
{
    const int kind = lua_type(L, 1);
    if (kind == LUA_TUSERDATA && lua_getmetatable(L, 1))
    {
        if (lua_rawequal(L, -1, kClassTable))
        {
            lua_pop(L, 1);
            return true;
        }
        if (popKnownSubclass(L))
            return true;
    }
    else if (kind != LUA_TTABLE)
        return false;
    // tolua++'s test accepts nil, which was ruled out above.
    tolua_Error error;
    if (!tolua_isusertype(L, 1, type, 0, &error) || lua_type(L, 1) != LUA_TUSERDATA)
        return false;
    if (kind == LUA_TUSERDATA)
        rememberSubclass(L);
    return true;
}

} // namespace

void beginInstanceFunctions(lua_State* L)
{
    lua_newtable(L);
}

void instanceFunction(lua_State* L, const char* name, lua_CFunction function)
{
    // Stack: class table, subclass cache.
    lua_pushstring(L, name);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, function, 2);
    lua_rawset(L, -4);
}

void endInstanceFunctions(lua_State* L)
{
    lua_pop(L, 1);
}

namespace
{

// Adds the function on top of the stack to the set kept in the registry under the key; pops it.
void noteFunction(lua_State* L, const char* key)
{
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, key);
    }
    lua_insert(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Registers the instance function and notes it under the key.
void notedInstanceFunction(lua_State* L, const char* name, lua_CFunction function, const char* key)
{
    // Stack: class table, subclass cache.
    instanceFunction(L, name, function);
    lua_pushstring(L, name);
    lua_rawget(L, -3);
    noteFunction(L, key);
}

} // namespace

void instanceFunctionTakingBaseForms(lua_State* L, const char* name, lua_CFunction function)
{
    notedInstanceFunction(L, name, function, kTakesBaseForms);
}

namespace
{

// Calls the function of that name that the class table on top of the stack, or the nearest table
// above it, holds, with the argc values below that table, and returns what it returns; nothing
// when none holds one.
int callFromClassChain(lua_State* L, int argc, const char* name)
{
    while (lua_istable(L, -1))
    {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        if (lua_isfunction(L, -1))
        {
            lua_remove(L, -2);
            lua_insert(L, 1);
            lua_call(L, argc, LUA_MULTRET);
            return lua_gettop(L);
        }
        lua_pop(L, 1);
        const bool hasBase = lua_getmetatable(L, -1) != 0;
        lua_remove(L, hasBase ? -2 : -1);
        if (!hasBase)
            return 0;
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace

int callBaseFunction(lua_State* L, const char* baseType, const char* name)
{
    const int argc = lua_gettop(L);
    luaL_getmetatable(L, baseType);
    return callFromClassChain(L, argc, name);
}

int callBaseFunctionOf(lua_State* L, const char* type, const char* name)
{
    const int argc = lua_gettop(L);
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1) || lua_getmetatable(L, -1) == 0)
    {
        lua_pop(L, 1);
        return 0;
    }
    lua_remove(L, -2);
    return callFromClassChain(L, argc, name);
}

namespace
{

// Pushes the class table of the type and returns true; pushes nothing when there is none.
bool pushClassTable(lua_State* L, const char* type)
{
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

bool addNotedInstanceFunctions(lua_State* L, const char* type, std::initializer_list<NamedFunction> functions,
                               bool takesBaseForms)
{
    if (!pushClassTable(L, type))
        return false;
    beginInstanceFunctions(L);
    for (const NamedFunction& function : functions)
    {
        notedInstanceFunction(L, function.name, function.function, kHandWritten);
        if (takesBaseForms)
        {
            lua_pushstring(L, function.name);
            lua_rawget(L, -3);
            noteFunction(L, kTakesBaseForms);
        }
    }
    endInstanceFunctions(L);
    lua_pop(L, 1);
    return true;
}

} // namespace

bool addInstanceFunctions(lua_State* L, const char* type, std::initializer_list<NamedFunction> functions)
{
    return addNotedInstanceFunctions(L, type, functions, false);
}

bool addInstanceFunctionsTakingBaseForms(lua_State* L, const char* type,
                                         std::initializer_list<NamedFunction> functions)
{
    return addNotedInstanceFunctions(L, type, functions, true);
}

bool addStaticFunctions(lua_State* L, const char* type, std::initializer_list<NamedFunction> functions)
{
    if (!pushClassTable(L, type))
        return false;
    for (const NamedFunction& function : functions)
    {
        lua_pushstring(L, function.name);
        lua_pushcfunction(L, function.function);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return true;
}

void* checkedSelfAddress(lua_State* L, const char* type)
{
    if (!isHandleOfClass(L, type))
        return nullptr;
    return *static_cast<void**>(lua_touserdata(L, 1));
}

bool isSelfOfClass(lua_State* L, const char* type)
{
    return isHandleOfClass(L, type);
}

bool wrappedUint32Argument(lua_State* L, int index, uint32_t* value)
{
    double number = 0.0;
    if (!luaval_to_number(L, index, &number) || !std::isfinite(number))
        return false;
    double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    if (wrapped < 0.0)
        wrapped += 4294967296.0;
    *value = static_cast<uint32_t>(wrapped);
    return true;
}

namespace
{

// Between a binding's catch block and its Lua error; bindings run on the main thread only.
thread_local char keptNativeErrorText[512];

// Class chains are short; the bound keeps a script's own metatable loop finite.
constexpr int kMaxClassDepth = 64;

// True, with the key on top of the stack, when the table at `table` holds the value at `value`
// under a string key; else the stack is as it was.
bool pushKeyOfValue(lua_State* L, int table, int value)
{
    lua_pushnil(L);
    while (lua_next(L, table) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, value))
        {
            lua_pop(L, 1);
            return true;
        }
        lua_pop(L, 1);
    }
    return false;
}

// "<type>:<name>" when the function is in the class table of position 1 (a handle's class, or
// the class table a static function was called on) or in one of its bases.
bool pushClassFunctionName(lua_State* L, int function)
{
    const int top = lua_gettop(L);
    if (lua_type(L, 1) == LUA_TTABLE)
        lua_pushvalue(L, 1);
    else if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1))
        return false;
    const int table = top + 1;
    for (int depth = 0; depth < kMaxClassDepth; ++depth)
    {
        // Class tables are registered under their type name, and the name under the table.
        lua_pushvalue(L, table);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_type(L, -1) == LUA_TSTRING && pushKeyOfValue(L, table, function))
        {
            lua_pushfstring(L, "%s:%s", lua_tostring(L, -2), lua_tostring(L, -1));
            lua_replace(L, table);
            lua_settop(L, table);
            return true;
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, table))
            break;
        lua_replace(L, table);
    }
    lua_settop(L, top);
    return false;
}

// "<global>.<name>" when a global table holds the function (the module "gl").
bool pushGlobalFunctionName(lua_State* L, int function)
{
    const int top = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) &&
            pushKeyOfValue(L, lua_gettop(L), function))
        {
            lua_pushfstring(L, "%s.%s", lua_tostring(L, -3), lua_tostring(L, -1));
            lua_replace(L, top + 1);
            lua_settop(L, top + 1);
            return true;
        }
        lua_pop(L, 1);
    }
    return false;
}

void pushRunningFunctionName(lua_State* L)
{
    lua_Debug frame;
    if (lua_getstack(L, 0, &frame) != 0 && lua_getinfo(L, "fn", &frame) != 0)
    {
        const int function = lua_gettop(L);
        if (pushClassFunctionName(L, function) || pushGlobalFunctionName(L, function))
        {
            lua_remove(L, function);
            return;
        }
        lua_pop(L, 1);
        if (frame.name != nullptr)
        {
            lua_pushstring(L, frame.name);
            return;
        }
    }
    lua_pushliteral(L, "a native function");
}

} // namespace

void keepNativeErrorText(const std::exception& error) noexcept
{
    const char* text = error.what();
    std::strncpy(keptNativeErrorText, text != nullptr ? text : "", sizeof keptNativeErrorText - 1);
    keptNativeErrorText[sizeof keptNativeErrorText - 1] = '\0';
}

int raiseNativeError(lua_State* L, const char* function)
{
    if (function != nullptr)
        lua_pushstring(L, function);
    else
        pushRunningFunctionName(L);
    lua_pushfstring(L, "%s: %s", lua_tostring(L, -1), keptNativeErrorText);
    return lua_error(L);
}

void pushValue(lua_State* L, const Value& value)
{
    const int top = lua_gettop(L);
    ccvalue_to_luaval(L, value);
    if (lua_gettop(L) == top)
        lua_pushnil(L);
}

} // namespace tesmo::bindings
