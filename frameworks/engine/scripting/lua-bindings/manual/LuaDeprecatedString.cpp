// "CCString": the legacy string for scripts, over __String. nil in place of a text creates
// nothing, and compares as "".

#include "core/__String.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaDeprecatedSupport.h"

#include <algorithm>
#include <tolua++.h>

namespace tesmo::bindings::deprecated
{
namespace
{

constexpr const char* kString = "CCString";
// tolua++ declares the constant form of every type beside it.
constexpr const char* kConstString = "const CCString";

// The dynamic_cast checks the object itself, not just the type its handle claims, so an object of
// another class ends in the error as well. Callers use the result unchecked, relying on
// raiseInvalidSelf not returning.
__String* selfString(lua_State* L, const char* function)
{
    auto* text = dynamic_cast<__String*>(objectAt(L, 1));
    if (text == nullptr)
        raiseInvalidSelf(L, function);
    return text;
}

// The methods without arguments: the self test, then the reader.
template<auto read>
int readSelf(lua_State* L, const char* function)
{
    // Testing against the constant form lets the readers accept constant and ordinary handles
    // alike, as they do not change the string.
    ToluaArguments(L, function).self(kConstString).require();
    const __String* text = selfString(L, function);
    // The reader's return type selects the Lua type at compile time. Without its own branch a bool
    // would fall through to the last one and reach the script as 1 or 0. A new reader returning
    // std::string would need a branch too, since the last one casts to a number.
    if constexpr (std::is_same_v<decltype(read(*text)), bool>)
        tolua_pushboolean(L, read(*text));
    else if constexpr (std::is_same_v<decltype(read(*text)), const char*>)
        tolua_pushstring(L, read(*text));
    else
        tolua_pushnumber(L, static_cast<lua_Number>(read(*text)));
    return 1;
}

int intValue(lua_State* L)
{
    return readSelf<[](const __String& text) { return text.intValue(); }>(L, "intValue");
}

int uintValue(lua_State* L)
{
    return readSelf<[](const __String& text) { return text.uintValue(); }>(L, "uintValue");
}

int floatValue(lua_State* L)
{
    return readSelf<[](const __String& text) { return text.floatValue(); }>(L, "floatValue");
}

int doubleValue(lua_State* L)
{
    return readSelf<[](const __String& text) { return text.doubleValue(); }>(L, "doubleValue");
}

int boolValue(lua_State* L)
{
    return readSelf<[](const __String& text) { return text.boolValue(); }>(L, "boolValue");
}

int getCString(lua_State* L)
{
    // The text goes out through tolua_pushstring, which stops at the first zero byte, so a string
    // created with embedded zeros arrives shortened here.
    return readSelf<[](const __String& text) { return text.getCString(); }>(L, "getCString");
}

int length(lua_State* L)
{
    return readSelf<[](const __String& text) { return text.length(); }>(L, "length");
}

int compare(lua_State* L)
{
    ToluaArguments(L, "compare").self(kConstString).string().require();
    const __String* text = selfString(L, "compare");
    const char* other = lua_tostring(L, 2);
    // Only the pointer is passed, so the script's text takes part up to its first zero byte. The
    // fallback keeps a null pointer from reaching compare.
    tolua_pushnumber(L, text->compare(other != nullptr ? other : ""));
    return 1;
}

int isEqual(lua_State* L)
{
    ToluaArguments(L, "isEqual").self(kString).object().require();
    const __String* text = selfString(L, "isEqual");
    tolua_pushboolean(L, text->isEqual(objectAt(L, 2)));
    return 1;
}

void pushString(lua_State* L, __String* text)
{
    object_to_luaval<__String>(L, kString, text);
}

int create(lua_State* L)
{
    ToluaArguments(L, "create").classTable(kString).string().require();
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    // Building the string from pointer and length keeps embedded zero bytes: a three-byte text
    // with a zero in the middle stays three bytes long.
    pushString(L, text != nullptr ? __String::create(std::string(text, length)) : nullptr);
    return 1;
}

int createWithData(lua_State* L)
{
    ToluaArguments(L, "createWithData").classTable(kString).string().number().require();
    size_t available = 0;
    // This call also fills in the available length, so it must run before the limit below is
    // worked out. For "abc", a requested count of 10 becomes 3 and a count of 2 stays 2.
    const auto* bytes = reinterpret_cast<const unsigned char*>(lua_tolstring(L, 2, &available));
    // Never more than the text holds.
    const size_t length = std::min<size_t>(countAt(L, 3), available);
    pushString(L, bytes != nullptr ? __String::createWithData(bytes, length) : nullptr);
    return 1;
}

int createWithContentsOfFile(lua_State* L)
{
    ToluaArguments(L, "createWithContentsOfFile").classTable(kString).string().require();
    const char* path = lua_tostring(L, 2);
    pushString(L, path != nullptr ? __String::createWithContentsOfFile(path) : nullptr);
    return 1;
}

} // namespace

void registerLegacyString(lua_State* L)
{
    // As with "CCArray", the "cc.Ref" base makes castObject treat the handles as engine objects,
    // and no collector is installed.
    tolua_cclass(L, kString, kString, "cc.Ref", nullptr);
    tolua_beginmodule(L, kString);
    tolua_function(L, "intValue", guarded<intValue>);
    tolua_function(L, "uintValue", guarded<uintValue>);
    tolua_function(L, "floatValue", guarded<floatValue>);
    tolua_function(L, "doubleValue", guarded<doubleValue>);
    tolua_function(L, "boolValue", guarded<boolValue>);
    tolua_function(L, "getCString", guarded<getCString>);
    tolua_function(L, "length", guarded<length>);
    tolua_function(L, "compare", guarded<compare>);
    tolua_function(L, "isEqual", guarded<isEqual>);
    tolua_function(L, "create", guarded<create>);
    tolua_function(L, "createWithData", guarded<createWithData>);
    tolua_function(L, "createWithContentsOfFile", guarded<createWithContentsOfFile>);
    tolua_endmodule(L);
    // Lets castObject turn a handle typed "cc.Ref" into "CCString" when the object behind it is an
    // __String.
    g_luaClassTest[kString] = &isObjectOfClass<__String>;
}

} // namespace tesmo::bindings::deprecated
