/*
 * Lets a Lua script call a registered native class method by name and get its result back as Lua
 * values. A call checks its arguments, looks up the class and then the method, copies the argument
 * table into a NativeDictionary, runs the method's body and converts what it returns. A call that
 * succeeds answers true and the result, and one that fails answers false and a code. luaopen_luaoc
 * has to run first, as scripts reach the call through the global table it sets.
 */
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"

#include "core/Log.h"
#include "platform/linux/NativeClassRegistry.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"

#include <exception>
#include <optional>
#include <string>

namespace tesmo
{

using platform::NativeClassRegistry;
using platform::NativeDictionary;
using platform::NativeValue;
namespace NativeType = platform::NativeType;

namespace
{

constexpr int kArgumentIndex = 3;

int pushFailure(lua_State* L, int code)
{
    // The returned 2 is the number of values pushed, so a caller can hand it straight back to Lua.
    lua_pushboolean(L, 0);
    lua_pushinteger(L, code);
    return 2;
}

std::string luaText(lua_State* L, int index)
{
    size_t length = 0;
    // lua_tolstring turns a number into a string in its own stack slot, which is why keyText
    // passes a copy. Taking the length keeps zero bytes inside the text.
    const char* text = lua_tolstring(L, index, &length);
    return text != nullptr ? std::string(text, length) : std::string();
}

// The key's text form, read from a copy so that a number key is not turned into a string under
// the running traversal. Keys other than strings and numbers give none.
std::optional<std::string> keyText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return std::nullopt;
    lua_pushvalue(L, index);
    std::string text = luaText(L, -1);
    lua_pop(L, 1);
    return text;
}

// Numbers keep their double value, so large integers such as order ids arrive unchanged.
std::optional<NativeValue> argumentValue(lua_State* L, int index)
{
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN:
        return NativeValue::boolean(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        return NativeValue::doubleNumber(lua_tonumber(L, index));
    case LUA_TSTRING:
        return NativeValue::string(luaText(L, index));
    case LUA_TFUNCTION:
        // A function crosses as the integer that retainLuaFunction returns, so the native method
        // receives a number.
        return NativeValue::integer(LuaBridge::retainLuaFunction(L, index, nullptr));
    // Nil, nested tables and user data give no value, and argumentDictionary then leaves the entry
    // out.
    default:
        return std::nullopt;
    }
}

NativeDictionary argumentDictionary(lua_State* L, int tableIndex)
{
    NativeDictionary dictionary;
    // lua_next takes the previous key from the top of the stack: nil starts the walk, and popping
    // just the value after each turn leaves the key for the next. The table index must be
    // absolute, because these pushes shift relative ones.
    lua_pushnil(L);
    while (lua_next(L, tableIndex) != 0)
    {
        std::optional<std::string> key = keyText(L, -2);
        if (key)
        {
            // Converted only once the key has proved usable, so a function under a boolean key is
            // not retained. The keys 1 and "1" both become the text "1", and the one met later
            // wins.
            std::optional<NativeValue> value = argumentValue(L, -1);
            if (value)
                dictionary.insert_or_assign(std::move(*key), std::move(*value));
        }
        lua_pop(L, 1);
    }
    return dictionary;
}

void pushNumber(lua_State* L, const NativeValue& number)
{
    switch (number.getNumberType())
    {
    case NativeType::Bool:
        lua_pushboolean(L, number.boolValue() ? 1 : 0);
        break;
    case NativeType::Float:
        lua_pushnumber(L, number.floatValue());
        break;
    case NativeType::Double:
        lua_pushnumber(L, number.doubleValue());
        break;
    default:
        // Whole numbers of any width: exact up to 2^53.
        lua_pushnumber(L, static_cast<lua_Number>(number.longLongValue()));
        break;
    }
}

// Converts by the result type the method was registered with, while pushNumber goes by the type
// code the number itself carries. Each case pushes exactly one value, as the caller returns a
// fixed count.
void pushResult(lua_State* L, char resultType, const NativeValue& result)
{
    switch (resultType)
    {
    case NativeType::Void:
        lua_pushnil(L);
        break;
    case NativeType::Object:
        LuaObjcBridge::pushValue(L, result);
        break;
    case NativeType::Bool:
        lua_pushboolean(L, result.boolValue() ? 1 : 0);
        break;
    case NativeType::Int:
        lua_pushinteger(L, result.intValue());
        break;
    case NativeType::LongLong:
        lua_pushnumber(L, static_cast<lua_Number>(result.longLongValue()));
        break;
    case NativeType::Float:
        lua_pushnumber(L, result.floatValue());
        break;
    case NativeType::Double:
        lua_pushnumber(L, result.doubleValue());
        break;
    default:
    {
        const char code[2] = {resultType, '\0'};
        log("not support return type = %s", code);
        lua_pushnil(L);
        break;
    }
    }
}

} // namespace

int LuaObjcBridge::luaopen_luaoc(lua_State* L)
{
    LuaBridge::setLuaState(L);
    lua_newtable(L);
    lua_pushcfunction(L, callObjcStaticMethod);
    lua_setfield(L, -2, "callStaticMethod");
    lua_setglobal(L, "LuaObjcBridge");
    return 0;
}

int LuaObjcBridge::callObjcStaticMethod(lua_State* L)
{
    // The count must be exactly three, so a script passes nil explicitly when the method takes no
    // argument. lua_isstring accepts numbers as well as strings.
    if (lua_gettop(L) != 3 || !lua_isstring(L, 1) || !lua_isstring(L, 2))
        return pushFailure(L, InvalidParameters);

    // Only std::exception is caught: a Lua error raised inside a method must unwind on to the
    // script's own protected call.
    try
    {
        const std::string className = luaText(L, 1);
        const bool hasArgument = lua_istable(L, kArgumentIndex);
        // A method that takes an argument is registered under a name ending in a colon: "share"
        // called with a table looks up "share:", and with nil it looks up "share".
        const std::string selector = luaText(L, 2) + (hasArgument ? ":" : "");

        NativeClassRegistry& registry = NativeClassRegistry::getInstance();
        if (!registry.hasClass(className))
            return pushFailure(L, ClassNotFound);
        if (!NativeClassRegistry::isValidSelector(selector))
            return pushFailure(L, SelectorNotMade);
        const std::optional<NativeClassRegistry::Method> method =
            registry.findClassMethod(className, selector);
        if (!method)
            return pushFailure(L, MethodNotFound);

        NativeDictionary argument;
        if (hasArgument)
            argument = argumentDictionary(L, kArgumentIndex);
        // The body gets a pointer to a local dictionary, valid just for this call, or null when
        // the script passed no table.
        const NativeValue result = method->body(hasArgument ? &argument : nullptr);

        // Should the conversion below throw, pushFailure pushes its two values above this one, and
        // Lua takes the top two as the results.
        lua_pushboolean(L, 1);
        pushResult(L, method->resultType, result);
        return 2;
    }
    catch (const std::exception& exception)
    {
        log("EXCEPTION THROW: %s", exception.what());
        return pushFailure(L, NativeException);
    }
}

void LuaObjcBridge::pushValue(lua_State* L, const NativeValue& value)
{
    // Three slots cover one level of a dictionary: the table, a key and its entry. Each nested
    // call reserves its own.
    luaL_checkstack(L, 3, "native value nested too deeply");
    switch (value.getKind())
    {
    case NativeValue::Kind::Null:
        lua_pushnil(L);
        break;
    case NativeValue::Kind::Number:
        pushNumber(L, value);
        break;
    case NativeValue::Kind::String:
    {
        const std::string text = value.stringValue();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    case NativeValue::Kind::Dictionary:
        lua_newtable(L);
        for (const auto& [key, entry] : value.getDictionary())
        {
            lua_pushlstring(L, key.data(), key.size());
            pushValue(L, entry);
            // A Null entry arrives here as nil, and storing nil leaves the key absent from the
            // table.
            lua_rawset(L, -3);
        }
        break;
    case NativeValue::Kind::Object:
    {
        const std::string text = value.description();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    }
}

} // namespace tesmo
