#pragma once

#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"

#include <lua.hpp>
#include <tolua++.h>

#include <unordered_set>

namespace tesmo::bindings
{

// Shared objects of classes without Ref (readers, caches) cross as plain user data. Their
// shared handles hold a mark of the class instead of the object's address, so that a handle
// kept past destroyInstance reaches the next shared object, and an object made later at the old
// address gets a handle of its own. Objects a script makes with new hold their own address and
// are deleted by the class's collector, never by tolua++'s default one (free, no destructor).

// The mark the shared handles of class T hold.
template<class T>
void* sharedInstanceMark()
{
    static char mark;
    return &mark;
}

// Pushes the handle of T's shared object; the same user data while a script holds it.
template<class T>
void pushSharedInstance(lua_State* L, const char* type)
{
    tolua_pushusertype_checked(L, sharedInstanceMark<T>(), type);
}

// The live objects of class T made by new for scripts.
template<class T>
std::unordered_set<const void*>& scriptOwnedObjects()
{
    static std::unordered_set<const void*> objects;
    return objects;
}

// Takes the lead of a new object: pushed as user data of type, deleted when collected.
template<class T>
void pushOwnedObject(lua_State* L, const char* type, T* object)
{
    scriptOwnedObjects<T>().insert(object);
    tolua_pushusertype_checked(L, object, type);
    tolua_register_gc(L, lua_gettop(L));
}

// The object of the handle in position 1: the shared one (made by shared() when needed) for a
// shared handle, the handle's own object while it lives, else null. A handle forged to the type
// (tolua.cast) names neither and gives null.
template<class T, class Shared>
T* ownedOrShared(lua_State* L, const char* type, Shared shared)
{
    void* address = selfAddress(L, type);
    if (address == nullptr)
        return nullptr;
    if (address == sharedInstanceMark<T>())
        return shared();
    return scriptOwnedObjects<T>().count(address) != 0 ? static_cast<T*>(address) : nullptr;
}

// Empties the user data at position 1, which holds address, and drops it from its class's
// table of handles, so that an object made later at the same address gets a handle of its own.
void forgetHandle(lua_State* L, void* address);

// The collector of such a class: deletes an object that new made. Reachable from scripts as
// the class's ".collector", so it may be handed anything.
template<class T>
int collectOwnedObject(lua_State* L)
{
    void* block = lua_touserdata(L, 1);
    if (block == nullptr)
        return 0;
    void* address = *static_cast<void**>(block);
    auto& owned = scriptOwnedObjects<T>();
    auto found = owned.find(address);
    if (found == owned.end())
        return 0;
    forgetHandle(L, address);
    owned.erase(found);
    delete static_cast<T*>(address);
    return 0;
}

} // namespace tesmo::bindings
