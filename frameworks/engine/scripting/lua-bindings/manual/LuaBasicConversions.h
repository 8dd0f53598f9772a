#pragma once

// The conversions between engine values and Lua values that every binding uses: the readers
// of script arguments, the writers of results, the Value conversions, and below, the templates
// through which engine objects and containers of them cross as user data.

#include "core/Map.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "scripting/lua-bindings/manual/EngineToLuaConversions.h"
#include "scripting/lua-bindings/manual/EngineValueConversions.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"
#include "scripting/lua-bindings/manual/LuaToEngineConversions.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <lua.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>

// True when def is set and the index lies above the stack top, when the value is nil, or when
// it is user data (or a table standing for an instance) of the Lua type or one derived from it.
bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def);

namespace tesmo::luaconv
{

// The Lua type name bound for the class T itself, or null when T is not bound.
template<class T>
const char* boundTypeName()
{
    const auto found = g_luaType.find(std::string_view(typeid(T).name()));
    return found != g_luaType.end() ? found->second.c_str() : nullptr;
}

// The address that the user data (or instance table) at the slot holds; null for nil and for
// user data whose object is gone. The slot is left as it was.
void* heldAddress(lua_State* L, int slot);

// Pushes the handle the value at the slot is: the value itself, or for a table standing for an
// instance the instance it names (false when it names none). The table's read may run script
// code, which may answer differently a second time, so it is read once and the handle used after.
void pushHandle(lua_State* L, int slot);

// Whether the value at the slot is nil or user data of the type (or one derived from it), or a
// table standing for such user data; when it is, stores the address it holds (null for nil and
// for an object that is gone). The instance a table stands for is read once.
bool handleOfType(lua_State* L, int slot, const char* type, void** address);

// The engine object that the value at the slot holds when it is full user data of the Lua
// type or one derived from it and its object is alive; else null.
Ref* heldObjectOfType(lua_State* L, int slot, const char* type);

// Pushes the engine object through the object registry: user data of its bound dynamic class,
// else of the given type; nil when neither is bound.
void pushRef(lua_State* L, Ref* object, const char* type);

// Pushes user data of the type for an object that is no Ref; nil when the type is not bound.
void pushPlainObject(lua_State* L, void* object, const char* type);

// Logs that a binding received a handle whose object is gone, naming the handle's class.
void logInvalidNativeObject(lua_State* L, int slot);

// The object of class T at the address user data holds: a Ref's address for Ref classes,
// checked to be a T, the object's own for the others. False for a Ref of another class.
template<class T>
bool objectAt(void* address, T** out)
{
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<Ref, Plain>)
    {
        Ref* ref = static_cast<Ref*>(address);
        Plain* object = ref != nullptr ? dynamic_cast<Plain*>(ref) : nullptr;
        if (ref != nullptr && object == nullptr)
            return false;
        *out = object;
    }
    else
        *out = static_cast<T*>(address);
    return true;
}

// The element to put into a container of T, when the user data at the slot holds a live T.
template<class T>
T* heldElement(lua_State* L, int slot)
{
    static_assert(std::is_base_of_v<Ref, T>, "containers hold Ref objects");
    const char* type = boundTypeName<T>();
    Ref* object = heldObjectOfType(L, slot, type != nullptr ? type : "cc.Ref");
    // The Lua type vouches for a Ref; the cast catches what a looser binding let through.
    return object != nullptr ? dynamic_cast<T*>(object) : nullptr;
}

} // namespace tesmo::luaconv

// Pushes exactly one value: nil for a null object; a Ref through the object registry (user
// data of its bound dynamic class, else of type); any other object as plain user data of its
// bound class, else of type.
template<class T>
void object_to_luaval(lua_State* L, const char* type, T* ret)
{
    using namespace tesmo::luaconv;
    if (L == nullptr)
        return;
    if (ret == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    using Plain = std::remove_cv_t<T>;
    auto* object = const_cast<Plain*>(ret);
    if constexpr (std::is_base_of_v<tesmo::Ref, Plain>)
        pushRef(L, object, type);
    else if constexpr (std::is_polymorphic_v<Plain>)
    {
        // A class the bindings know only by an interface may still be a Ref underneath.
        if (auto* ref = dynamic_cast<tesmo::Ref*>(object))
            pushRef(L, ref, type);
        else
            pushPlainObject(L, object, getLuaTypeName(object, type));
    }
    else
        pushPlainObject(L, object, getLuaTypeName(object, type));
}

// Reads an object argument: false when the index lies above the stack top or the value is
// neither nil nor user data of the type (or one derived from it), or holds a Ref that is no T.
// Otherwise stores the object, null for nil or for an object that is gone (only the latter is
// logged), and returns true.
template<class T>
bool luaval_to_object(lua_State* L, int lo, const char* type, T** ret)
{
    using namespace tesmo::luaconv;
    if (L == nullptr || ret == nullptr)
        return false;
    const int slot = stackSlot(L, lo);
    void* address = nullptr;
    if (slot == 0 || !handleOfType(L, slot, type, &address))
        return false;
    T* object = nullptr;
    if (!objectAt(address, &object))
        return false;
    *ret = object;
    if (object == nullptr && !lua_isnil(L, slot))
        logInvalidNativeObject(L, slot);
    return true;
}

// Appends, in order, the live objects of class T that entries 1 to the table's raw length
// hold; entries of other kinds or classes are skipped. False when the value is not a table.
template<class T>
bool luaval_to_ccvector(lua_State* L, int lo, tesmo::Vector<T*>* ret)
{
    using namespace tesmo::luaconv;
    if (L == nullptr || ret == nullptr)
        return false;
    const int slot = stackSlot(L, lo);
    if (slot == 0 || !lua_istable(L, slot))
        return false;
    const int length = arrayLength(L, slot);
    for (int i = 1; i <= length; ++i)
    {
        lua_rawgeti(L, slot, i);
        if (T* element = heldElement<T>(L, lua_gettop(L)))
            ret->pushBack(element);
        lua_pop(L, 1);
    }
    return true;
}

// Pushes one array table of the elements whose dynamic class is bound, densely, in order;
// null elements and elements of unbound classes are left out.
template<class T>
void ccvector_to_luaval(lua_State* L, const tesmo::Vector<T*>& inValue)
{
    if (L == nullptr)
        return;
    lua_newtable(L);
    int index = 1;
    for (T* element : inValue)
    {
        const char* type = getLuaTypeName(element, nullptr);
        if (type == nullptr)
            continue;
        tesmo::Ref* object = element;
        if (toluafix_pushusertype_ccobject(L, static_cast<int>(object->_ID), &object->_luaID, object, type) ==
            0)
            lua_rawseti(L, -2, index++);
        else
            lua_pop(L, 1);
    }
}

// Pushes one table holding, under each entry's key, the object when its dynamic class is
// bound; null values and values of unbound classes are left out.
template<class T>
void ccmap_string_key_to_luaval(lua_State* L, const tesmo::Map<std::string, T*>& v)
{
    if (L == nullptr)
        return;
    lua_newtable(L);
    for (const auto& [key, element] : v)
    {
        const char* type = getLuaTypeName(element, nullptr);
        if (type == nullptr)
            continue;
        tesmo::Ref* object = element;
        lua_pushlstring(L, key.data(), key.size());
        if (toluafix_pushusertype_ccobject(L, static_cast<int>(object->_ID), &object->_luaID, object, type) ==
            0)
            lua_rawset(L, -3);
        else
            lua_pop(L, 2);
    }
}

// Appends the T objects among the call arguments at positions 2 to argc + 1; arguments that
// are not user data, null objects and engine objects of another class are skipped. False for a
// count of 0, and at once for user data that holds no engine object (what was appended stays).
template<class T>
bool luavals_variadic_to_ccvector(lua_State* L, int argc, tesmo::Vector<T*>* ret)
{
    using namespace tesmo::luaconv;
    if (L == nullptr || ret == nullptr || argc == 0)
        return false;
    const int top = lua_gettop(L);
    const int last = argc < top ? argc + 1 : top;
    for (int position = 2; position <= last; ++position)
    {
        if (lua_type(L, position) != LUA_TUSERDATA)
            continue;
        if (!luaval_is_usertype(L, position, "cc.Ref", 0))
            return false;
        if (T* element = heldElement<T>(L, position))
            ret->pushBack(element);
    }
    return true;
}
