// "tolua.cast" for scripts of the older interface: old "CC" class names are understood, and an
// object is retyped only when it is of the named class, so no method of a class ever runs on
// an object of another.

#include "core/Ref.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaDeprecatedSupport.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"

#include <string>
#include <string_view>

namespace tesmo::bindings::deprecated
{
namespace
{

// Old names that name a type of their own and are never shortened.
constexpr std::string_view kKeptWhole[] = {"CCBAnimationManager", "CCString", "CCPoint",
                                           "CCRect", "CCSize", "CCArray"};

bool isKeptWhole(std::string_view name)
{
    for (std::string_view kept : kKeptWhole)
    {
        if (name.find(kept) != std::string_view::npos)
            return true;
    }
    return false;
}

std::string shortNameType(std::string_view name)
{
    const auto found = g_typeCast.find(name);
    return found != g_typeCast.end() ? found->second : std::string();
}

// The Lua type a cast names, or "" for none: "CCSprite" is "cc.Sprite" when registered, else
// what the short name "Sprite" maps to; a short name maps through the registry; any other
// name stands for itself.
std::string castType(lua_State* L, std::string_view name)
{
    if (name.starts_with("CC") && !isKeptWhole(name))
    {
        const std::string_view rest = name.substr(2);
        if (rest.empty())
            return {};
        std::string prefixed = "cc.";
        prefixed += rest;
        return tolua_isregisteredtype(L, prefixed.c_str()) ? prefixed : shortNameType(rest);
    }
    std::string mapped = shortNameType(name);
    return mapped.empty() ? std::string(name) : mapped;
}

// True when the handle at 1 is of the type or one derived from it (tolua++'s test), or holds
// an engine object whose dynamic class is the type's class or derives from it.
bool isOfType(lua_State* L, const char* type, bool holdsRef, void* address)
{
    if (luaval_is_usertype(L, 1, type, 0))
        return true;
    if (!holdsRef)
        return false;
    const auto test = g_luaClassTest.find(std::string_view(type));
    return test != g_luaClassTest.end() && test->second(static_cast<const Ref*>(address));
}

} // namespace

int castObject(lua_State* L)
{
    // Light user data carries no type to check, so it is never retyped.
    const int kind = lua_type(L, 1);
    if (lua_type(L, 2) != LUA_TSTRING || (kind != LUA_TUSERDATA && kind != LUA_TTABLE))
    {
        lua_pushnil(L);
        return 1;
    }
    // Everything below reads the handle, so a table standing for one is read once, here.
    tesmo::luaconv::pushHandle(L, 1);
    lua_replace(L, 1);
    size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    const std::string type = castType(L, std::string_view(name, length));
    void* address = tesmo::luaconv::heldAddress(L, 1);
    if (type.empty() || address == nullptr || !tolua_isregisteredtype(L, type.c_str()))
    {
        lua_pushnil(L);
        return 1;
    }
    // Handles of the classes below "cc.Ref" hold the engine object's Ref part.
    const bool holdsRef = luaval_is_usertype(L, 1, "cc.Ref", 0);
    if (!isOfType(L, type.c_str(), holdsRef, address))
    {
        lua_pushnil(L);
        return 1;
    }
    // An engine object goes through the object bridge, so the handle is the one cleared when
    // the object dies.
    if (holdsRef)
        tesmo::luaconv::pushRef(L, static_cast<Ref*>(address), type.c_str());
    else
        tolua_pushusertype_checked(L, address, type.c_str());
    return 1;
}

} // namespace tesmo::bindings::deprecated
