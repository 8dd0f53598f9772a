/*
 * Warns, once per Lua state, that a function handed to a binding will not be called, and keeps a
 * process-wide list of the argument positions concerned. The two halves share nothing: what was
 * told lives in a registry table of the Lua state, the sites in one static vector behind a mutex.
 */
#include "scripting/lua-bindings/manual/UnreadCallbacks.h"

#include "core/Log.h"

#include <cstring>
#include <mutex>

namespace tesmo::bindings
{
namespace
{

// The registry key of the table of calls already told, by name.
char kToldKey = 0;

// A Lua state may be opened ahead, on a thread of its own.
std::mutex& sitesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers hold sitesMutex() for as long as they use the reference.
std::vector<UnreadCallbacks::Site>& recordedSites()
{
    static std::vector<UnreadCallbacks::Site> sites;
    return sites;
}

// The binding pointer is not compared, so a second function recorded for the same type, name,
// argument count and position is dropped as a duplicate.
bool sameSite(const UnreadCallbacks::Site& a, const UnreadCallbacks::Site& b)
{
    return std::strcmp(a.luaType, b.luaType) == 0 && std::strcmp(a.luaName, b.luaName) == 0 &&
           a.arguments == b.arguments && a.position == b.position;
}

} // namespace

void UnreadCallbacks::tell(lua_State* L, const char* call, const char* instead)
{
    lua_pushlightuserdata(L, &kToldKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &kToldKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_getfield(L, -1, call);
    const bool told = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (!told)
    {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, call);
        log("%s: the script function given is never called; %s", call, instead);
    }
    lua_pop(L, 1);
}

void UnreadCallbacks::record(const Site& site)
{
    const std::lock_guard lock(sitesMutex());
    for (const Site& known : recordedSites())
        if (sameSite(known, site))
            return;
    recordedSites().push_back(site);
}

std::vector<UnreadCallbacks::Site> UnreadCallbacks::sites()
{
    const std::lock_guard lock(sitesMutex());
    // The copy is made before the lock is released.
    return recordedSites();
}

void UnreadCallbacks::forgetToldForTesting(lua_State* L)
{
    lua_pushlightuserdata(L, &kToldKey);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace tesmo::bindings
