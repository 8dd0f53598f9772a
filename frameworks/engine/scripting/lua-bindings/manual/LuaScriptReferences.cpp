#include "scripting/lua-bindings/manual/LuaScriptReferences.h"

#include "core/Log.h"
#include "scripting/lua-bindings/manual/LuaMethodLookup.h"
#include "scripting/lua-bindings/manual/LuaRegistryTable.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <string>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kCollectorKey = "tesmo.scriptReferenceCollector";
constexpr const char* kOriginalsKey = "tesmo.classCollectors";
constexpr const char* kClosingKey = "tesmo.closing";
// Class chains are short; the limit only stops a chain a script made circular.
constexpr int kLongestClassChain = 64;

} // namespace

void ScriptReferences::retain(lua_State* L, Ref* object)
{
    object->retain();
    const unsigned int held = object->getScriptReferenceCount();
    object->setScriptReferenceCount(held + 1);
    if (held == 0)
        tolua_letgo_root_value(L, object);
}

void ScriptReferences::release(lua_State* L, Ref* object)
{
    const unsigned int held = object->getScriptReferenceCount();
    if (held == 0)
    {
        // Named as the script sees it: the class of the handle released.
        tolua_typename(L, 1);
        log("%s:release() refused: no script retained it, and the engine's own references are not a script's "
            "to drop",
            lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    object->setScriptReferenceCount(held - 1);
    // The bridge holds the handle again for as long as the object lives (and empties it when the
    // object dies here).
    if (held == 1)
        tolua_hold_root_value(L, object);
    object->release();
}

void ScriptReferences::closing(lua_State* L)
{
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kClosingKey);
}

void ScriptReferences::handleRecorded(lua_State* L, Ref* object)
{
    watchCollection(L, lua_gettop(L));
    if (object->getScriptReferenceCount() > 0)
        tolua_letgo_root_value(L, object);
}

void ScriptReferences::watchCollection(lua_State* L, int handle)
{
    const int top = lua_gettop(L);
    if (!lua_getmetatable(L, handle))
        return;
    const int metatable = top + 1;
    pushCollector(L);
    const int collector = top + 2;
    lua_pushliteral(L, "__gc");
    lua_rawget(L, metatable);
    const bool watched = lua_rawequal(L, -1, collector) != 0;
    lua_settop(L, collector);
    if (watched)
    {
        lua_settop(L, top);
        return;
    }
    // The class and its bases share one collector, so a lookup through any of them finds the
    // same; each class's own runs after it, for whatever else it frees.
    pushOriginalCollectors(L);
    const int originals = top + 3;
    lua_pushvalue(L, metatable);
    for (int depth = 0; depth < kLongestClassChain; ++depth)
    {
        const int table = lua_gettop(L);
        lua_pushliteral(L, "__gc");
        lua_rawget(L, table);
        if (!lua_isnil(L, -1) && !lua_rawequal(L, -1, collector))
        {
            lua_pushvalue(L, table);
            lua_insert(L, -2);
            lua_rawset(L, originals);
            lua_pushliteral(L, "__gc");
            lua_pushvalue(L, collector);
            lua_rawset(L, table);
        }
        else
            lua_pop(L, 1);
        if (!lua_getmetatable(L, table))
            break;
        lua_remove(L, table);
    }
    lua_settop(L, top);
}

// Reachable from scripts through the metatable, so it may be handed anything.
int ScriptReferences::collect(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA)
        return 0;
    giveBack(L, 1);
    // The collector the class had before, found along the handle's class chain.
    lua_settop(L, 1);
    pushOriginalCollectors(L);
    const int originals = 2;
    lua_pushvalue(L, 1);
    for (int depth = 0; depth < kLongestClassChain && lua_getmetatable(L, -1); ++depth)
    {
        lua_remove(L, -2);
        lua_pushvalue(L, -1);
        lua_rawget(L, originals);
        if (lua_isfunction(L, -1))
        {
            lua_pushvalue(L, 1);
            lua_call(L, 1, 0);
            break;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, 1);
    return 0;
}

void ScriptReferences::pushCollector(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kCollectorKey);
    if (lua_isfunction(L, -1))
        return;
    lua_pop(L, 1);
    lua_pushcfunction(L, &ScriptReferences::collect);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kCollectorKey);
}

// Weak in its keys, the class tables.
void ScriptReferences::pushOriginalCollectors(lua_State* L)
{
    tesmo::bindings::pushOrCreateRegistryTable(L, kOriginalsKey, "k");
}

void ScriptReferences::giveBack(lua_State* L, int handle)
{
    if (lua_objlen(L, handle) < sizeof(void*))
        return;
    void* block = lua_touserdata(L, handle);
    void* address = *static_cast<void**>(block);
    // Only the handle the references were entrusted to, and only once the root forgot it (a
    // script calling the collector on a live handle finds it still there) or the state closes.
    if (address == nullptr || tolua_root_value_mark(L, address) != block)
        return;
    lua_getfield(L, LUA_REGISTRYINDEX, kClosingKey);
    const bool closing = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (!closing && tolua_isvalueinroot(L, handle))
        return;
    auto* object = static_cast<Ref*>(address);
    const unsigned int held = object->getScriptReferenceCount();
    object->setScriptReferenceCount(0);
    if (object->getReferenceCount() > held)
        rehandle(L, object, handle);
    else
        tolua_remove_value_from_root(L, address);
    for (unsigned int i = 0; i < held; ++i)
        object->release();
}

void ScriptReferences::rehandle(lua_State* L, Ref* object, int handle)
{
    const int top = lua_gettop(L);
    tolua_typename(L, handle);
    const std::string type = lua_tostring(L, -1);
    toluafix_pushusertype_ccobject(L, static_cast<int>(object->_ID), &object->_luaID, object, type.c_str());
    lua_getfenv(L, handle);
    if (lua_type(L, -2) == LUA_TUSERDATA && lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX))
    {
        lua_setfenv(L, -2);
        rememberHandlePeer(L, -1);
    }
    lua_settop(L, top);
}

} // namespace tesmo::bindings
