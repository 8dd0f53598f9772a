#include "scripting/lua-bindings/manual/tolua_fix.h"

#include "core/Log.h"
#include "core/Ref.h"
#include "scripting/lua-bindings/manual/LuaHandleCache.h"
#include "scripting/lua-bindings/manual/LuaMethodLookup.h"
#include "scripting/lua-bindings/manual/LuaRegistryTable.h"
#include "scripting/lua-bindings/manual/LuaScriptReferences.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/ToluaScriptFunctions.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"

#include <cstdlib>
#include <string>

namespace
{

// Ids are never reused, so a stale id held by native code can never reach another function.
int s_function_ref_id = 0;

int absoluteIndex(lua_State* L, int index)
{
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

// Sets table[refid] = the value on top of the stack, which is popped; the table is the
// registry table of that name.
void setRefidEntry(lua_State* L, const char* table, int refid)
{
    tesmo::bindings::pushOrCreateRegistryTable(L, table);
    lua_pushinteger(L, refid);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void recordObject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type)
{
    *p_refid = refid;
    lua_pushlightuserdata(L, ptr);
    setRefidEntry(L, TOLUA_REFID_PTR_MAPPING, refid);
    lua_pushstring(L, type);
    setRefidEntry(L, TOLUA_REFID_TYPE_MAPPING, refid);
}

// Makes the user data at the index an empty shell: no Lua fields, a null pointer.
void neutraliseUserData(lua_State* L, int index)
{
    index = absoluteIndex(L, index);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, index);
    tesmo::bindings::forgetHandlePeer(L, index);
    if (lua_objlen(L, index) >= sizeof(void*))
        *static_cast<void**>(lua_touserdata(L, index)) = nullptr;
}

// Neutralises what the root table holds for the address when it still carries it: the
// user data of a push under a type outside the recorded type's class tree.
void neutraliseRootValue(lua_State* L, void* ptr)
{
    lua_pushstring(L, "tolua_value_root");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, -2);
        if (tolua_holdsaddress(L, -1, ptr))
            neutraliseUserData(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// A script can take the handle out of the class's handle table ("tolua_ubox"), which tolua++
// reads, or put another value there; the root's handle of the address goes back in, so the
// object keeps its one handle. A second handle of the address the table held is emptied as it
// is dropped: nothing else would empty it when the object dies.
void restoreRootHandleEntry(lua_State* L, void* ptr, const char* type)
{
    const int top = lua_gettop(L);
    tesmo::bindings::pushOrCreateRegistryTable(L, "tolua_value_root");
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    const int rooted = lua_gettop(L);
    tolua_push_ubox(L, type);
    const int ubox = lua_gettop(L);
    if (!tolua_holdsaddress(L, rooted, ptr) || !lua_istable(L, ubox))
    {
        lua_settop(L, top);
        return;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, ubox);
    if (tolua_holdsaddress(L, -1, ptr) && !lua_rawequal(L, -1, rooted))
        neutraliseUserData(L, -1);
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, rooted);
    lua_rawset(L, ubox);
    lua_settop(L, top);
}

// Reads and clears table[refid]; the value is left on the stack.
void takeRefidEntry(lua_State* L, const char* table, int refid)
{
    tesmo::bindings::pushOrCreateRegistryTable(L, table);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

} // namespace

void toluafix_open(lua_State* L)
{
    tolua_open(L);
    tesmo::bindings::ToluaScriptFunctions::install(L);
    tolua_value_root_open(L);
    for (const char* table :
         {TOLUA_REFID_PTR_MAPPING, TOLUA_REFID_TYPE_MAPPING, TOLUA_REFID_FUNCTION_MAPPING})
    {
        lua_pushstring(L, table);
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    tesmo::bindings::LuaHandleCache::open(L);
}

namespace
{

// Every push but the usual one, kept out of its frame.
[[gnu::noinline]] int pushObjectByName(lua_State* L, int refid, int* p_refid, void* ptr, const char* type)
{
    if (ptr == nullptr || p_refid == nullptr)
    {
        lua_pushnil(L);
        return -1;
    }
    auto* object = static_cast<tesmo::Ref*>(ptr);
    // An object handed out under a base class goes to Lua as its own class when that is bound.
    const char* luaType = getLuaTypeName(object, type);
    // Pushed before under this very class: its user data is at hand, and the class is bound.
    if (*p_refid != 0 && tolua_pushvaluefromroot(L, ptr, luaType))
        return 0;
    if (!tolua_isregisteredtype(L, luaType))
    {
        // Nil keeps the caller's count of results true.
        lua_pushnil(L);
        return -1;
    }
    // An object never pushed before has no handle in the root yet.
    if (*p_refid == 0)
        recordObject(L, refid, p_refid, ptr, luaType);
    else
        restoreRootHandleEntry(L, ptr, luaType);
    tolua_pushusertype_and_addtoroot(L, ptr, luaType);
    tesmo::bindings::ScriptReferences::handleRecorded(L, object);
    return 0;
}

} // namespace

int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type)
{
    // The usual case: the object has its handle, of its own bound class.
    if (ptr != nullptr && p_refid != nullptr && *p_refid != 0 &&
        tesmo::bindings::LuaHandleCache::pushHandleOfBoundClass(L, static_cast<tesmo::Ref*>(ptr)))
        return 0;
    return pushObjectByName(L, refid, p_refid, ptr, type);
}

void toluafix_record_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type)
{
    if (ptr == nullptr || p_refid == nullptr || *p_refid != 0)
        return;
    const char* luaType = getLuaTypeName(static_cast<tesmo::Ref*>(ptr), type);
    recordObject(L, refid, p_refid, ptr, luaType != nullptr ? luaType : "");
}

int toluafix_remove_ccobject_by_refid(lua_State* L, int refid)
{
    if (refid == 0)
        return -1;
    const int top = lua_gettop(L);

    takeRefidEntry(L, TOLUA_REFID_PTR_MAPPING, refid);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (ptr == nullptr)
        return -2;

    takeRefidEntry(L, TOLUA_REFID_TYPE_MAPPING, refid);
    if (lua_type(L, -1) != LUA_TSTRING)
    {
        tesmo::log("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p", refid, ptr);
        lua_settop(L, top);
        return -1;
    }
    const std::string type = lua_tostring(L, -1);
    lua_pop(L, 1);

    neutraliseRootValue(L, ptr);
    tolua_remove_value_from_root(L, ptr);

    tolua_push_ubox(L, type.c_str());
    if (!lua_istable(L, -1))
    {
        lua_settop(L, top);
        return -3;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    int result = 0;
    if (lua_isnil(L, -1))
        result = -3;
    else if (lua_type(L, -1) != LUA_TUSERDATA)
    {
        tesmo::log("[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %p, type: %s", refid, ptr,
                   type.c_str());
        result = -1;
    }
    else
    {
        neutraliseUserData(L, -1);
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, -4);
    }
    lua_settop(L, top);
    return result;
}

int toluafix_ref_function(lua_State* L, int lo, int /*def*/)
{
    if (!lua_isfunction(L, lo))
        return 0;
    lo = absoluteIndex(L, lo);
    const int refid = ++s_function_ref_id;
    lua_pushvalue(L, lo);
    setRefidEntry(L, TOLUA_REFID_FUNCTION_MAPPING, refid);
    return refid;
}

void toluafix_get_function_by_refid(lua_State* L, int refid)
{
    tesmo::bindings::pushOrCreateRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid)
{
    lua_pushnil(L);
    setRefidEntry(L, TOLUA_REFID_FUNCTION_MAPPING, refid);
}

int toluafix_isfunction(lua_State* L, int lo, const char* /*type*/, int /*def*/, tolua_Error* err)
{
    if (lua_gettop(L) >= std::abs(lo) && lua_isfunction(L, lo))
        return 1;
    err->index = lo;
    err->array = 0;
    err->type = "[not function]";
    return 0;
}
