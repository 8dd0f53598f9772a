#include "scripting/lua-bindings/manual/LuaMethodLookup.h"

#include "core/Log.h"

#include <cstring>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kInstallerKey = "tesmo.methodLookup";
constexpr const char* kPeersKey = "tesmo.handlePeers";
constexpr const char* kPreparedKey = "tesmo.lookupClasses";

// The peer table of the user data in position 1, or nil when it has none (tolua++ marks that
// with the registry as its environment).
int peerOf(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA)
        return 0;
    lua_getfenv(L, 1);
    if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX))
        return 0;
    return 1;
}

// Pushes the table the registry keeps under the key, made on the first call, weak as `mode` says
// ("k", "v" or "kv").
void pushWeakRegistryTable(lua_State* L, const char* key, const char* mode)
{
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
}

// Pushes the mirror of the handles' peer tables. Weak both ways: it keeps neither a handle nor its
// peer alive, even when the peer refers to its handle.
void pushPeers(lua_State* L)
{
    pushWeakRegistryTable(L, kPeersKey, "kv");
}

// Called with tolua's and debug's tables, the function that reads a handle's peer and the table
// that mirrors the peers; returns the function that installs the lookup on one class table.
constexpr const char* kLookupSource = R"lua(
local tolua, debug, peerOf, peers = ...
local type, rawget, rawset, getmetatable = type, rawget, rawset, getmetatable
local assert, loadstring, table, unpack = assert, loadstring, table, unpack
local maxLevels = 32

-- Every way a script can change the peer of a handle updates the mirror afterwards.
local function remember(object)
    if type(object) == "userdata" then
        peers[object] = peerOf(object)
    end
end

-- Not tail calls, so that their errors still name the function the script called.
if type(tolua) == "table" and type(tolua.setpeer) == "function" then
    local setpeer, error = tolua.setpeer, error
    tolua.setpeer = function(object, peer)
        -- tolua++ hands anything to lua_setfenv, which takes only tables.
        if peer ~= nil and type(peer) ~= "table" then
            error("Invalid argument #2 to setpeer: table expected.", 2)
        end
        setpeer(object, peer)
        remember(object)
    end
end
if type(debug) == "table" and type(debug.setfenv) == "function" then
    local setfenv = debug.setfenv
    debug.setfenv = function(object, env)
        local result = setfenv(object, env)
        remember(object)
        return result
    end
end

-- The lookup of a class whose chain of class tables is n long is written out level by level
-- (a loop would keep the JIT from compiling the callers); one maker per length, compiled once per
-- state. A peer comes first, read with its own metatable as tolua++ reads it: a script subclass
-- lives there. The values every class shares are upvalues of the maker, so the lookups share them
-- too and each class makes only its own.
local makers = {}

local function maker(n)
    if makers[n] then
        return makers[n]
    end
    local names = {}
    for level = 1, n do
        names[level] = "l" .. level
    end
    local lines = {"local type, rawget, peers = ...",
                   "return function(index, " .. table.concat(names, ", ") .. ")",
                   "return function(object, key)",
                   "if type(key) ~= 'string' or type(object) ~= 'userdata' then",
                   "return index(object, key)",
                   "end",
                   "local value",
                   "local peer = peers[object]",
                   "if peer ~= nil then",
                   "value = peer[key] if value ~= nil then return value end",
                   "end"}
    for level = 1, n do
        lines[#lines + 1] = ("value = rawget(l%d, key) if value ~= nil then return value end"):format(level)
        -- Variables are tolua's to read, and so is everything above them.
        lines[#lines + 1] = ("if rawget(l%d, '.get') ~= nil then return index(object, key) end"):format(level)
    end
    lines[#lines + 1] = "return index(object, key)"
    lines[#lines + 1] = "end"
    lines[#lines + 1] = "end"
    makers[n] = assert(loadstring(table.concat(lines, "\n"), "=method lookup"))(type, rawget, peers)
    return makers[n]
end

-- A store into a class table (or a table whose metatable is one) takes the table's own
-- variable setter or lands in the table itself, so that a function put into a class reaches
-- its instances and subclasses; tolua++ would hand it on up the chain and never stop.
local function storeInTable(object, key, value)
    local setters = rawget(object, ".set")
    local setter = type(setters) == "table" and rawget(setters, key) or nil
    if type(setter) == "function" then
        setter(object, value)
    else
        rawset(object, key, value)
    end
end

local function storeFor(newindex)
    return function(object, key, value)
        if type(object) == "table" then
            storeInTable(object, key, value)
            return
        end
        newindex(object, key, value)
        -- A field stored on a handle without a peer gives it one.
        if type(object) == "userdata" and peers[object] == nil then
            peers[object] = peerOf(object)
        end
    end
end

-- One list of class tables for every class: the chain is only read while it is installed.
local levels = {}

-- Makes the lookup and the store of a class from tolua's own functions, and puts them into the
-- class in the places named; returns them (tolua's own when the chain is too long to write out).
return function(class, index, newindex, replaceIndex, replaceStore)
    local lookup, store = index, newindex
    -- The chain is fixed once the class is registered.
    local n, level = 0, class
    while level ~= nil and n < maxLevels do
        n = n + 1
        levels[n] = level
        level = getmetatable(level)
    end
    if level == nil then
        lookup = maker(n)(index, unpack(levels, 1, n))
        if type(newindex) == "function" then
            store = storeFor(newindex)
        end
    end
    for i = 1, n do
        levels[i] = nil
    end
    if replaceIndex then
        rawset(class, "__index", lookup)
    end
    if replaceStore then
        rawset(class, "__newindex", store)
    end
    return lookup, store
end
)lua";

// Pushes the installer, making it on the first call; nothing when it cannot be made.
bool pushInstaller(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kInstallerKey);
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    if (luaL_loadbuffer(L, kLookupSource, std::strlen(kLookupSource), "=method lookup") != 0)
    {
        log("the method lookup does not load: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    lua_getglobal(L, "tolua");
    lua_getglobal(L, "debug");
    lua_pushcfunction(L, peerOf);
    pushPeers(L);
    if (lua_pcall(L, 4, 1, 0) != 0 || !lua_isfunction(L, -1))
    {
        log("the method lookup does not start: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kInstallerKey);
    return true;
}

int firstLookup(lua_State* L);
int firstStore(lua_State* L);

// Pushes the class table's own entry, without asking its metatable; `table` is an absolute or a
// pseudo index.
void pushOwnField(lua_State* L, int table, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, table);
}

// Upvalues of a class's first lookup and first store.
constexpr int kClassUpvalue = 1;
constexpr int kIndexUpvalue = 2;
constexpr int kNewIndexUpvalue = 3;
constexpr int kInstallerUpvalue = 4;
constexpr int kFirstUseUpvalues = 4;

// True when the value at the index is the first lookup or store of the class at `classIndex`.
bool isFirstUseOf(lua_State* L, int index, lua_CFunction first, int classIndex)
{
    if (lua_tocfunction(L, index) != first || lua_getupvalue(L, index, kClassUpvalue) == nullptr)
        return false;
    const bool same = lua_rawequal(L, -1, classIndex) != 0;
    lua_pop(L, 1);
    return same;
}

// Installs the lookup of the running first lookup's or store's class into the places that still
// hold its first lookup and store; pushes the lookup and the store.
void installOnFirstUse(lua_State* L)
{
    const int classIndex = lua_upvalueindex(kClassUpvalue);
    lua_pushvalue(L, lua_upvalueindex(kInstallerUpvalue));
    lua_pushvalue(L, classIndex);
    lua_pushvalue(L, lua_upvalueindex(kIndexUpvalue));
    lua_pushvalue(L, lua_upvalueindex(kNewIndexUpvalue));
    pushOwnField(L, classIndex, "__index");
    const bool replaceIndex = isFirstUseOf(L, -1, firstLookup, classIndex);
    lua_pop(L, 1);
    pushOwnField(L, classIndex, "__newindex");
    const bool replaceStore = isFirstUseOf(L, -1, firstStore, classIndex);
    lua_pop(L, 1);
    lua_pushboolean(L, replaceIndex);
    lua_pushboolean(L, replaceStore);
    lua_call(L, 5, 2);
}

// A class's lookup is written out the first time one of its events runs: a state starts without
// compiling or making the lookups of classes its scripts never touch. Until then the class holds
// these two, which install it and hand the event on.
int firstLookup(lua_State* L)
{
    const int arguments = lua_gettop(L);
    installOnFirstUse(L);
    lua_pop(L, 1);
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    return lua_gettop(L);
}

int firstStore(lua_State* L)
{
    const int arguments = lua_gettop(L);
    installOnFirstUse(L);
    lua_remove(L, -2);
    lua_insert(L, 1);
    lua_call(L, arguments, 0);
    return 0;
}

// Pushes the weak set of the classes given a lookup.
void pushPreparedClasses(lua_State* L)
{
    pushWeakRegistryTable(L, kPreparedKey, "k");
}

// True for the key and value of the registry entry on the stack (key at -2, value at -1) when
// the value is a class table: tolua++ registers each under its type name and the name under
// the table.
bool isClassEntry(lua_State* L)
{
    if (lua_type(L, -2) != LUA_TSTRING || !lua_istable(L, -1))
        return false;
    lua_pushvalue(L, -1);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool named = lua_rawequal(L, -1, -3) != 0;
    lua_pop(L, 1);
    return named;
}

// Gives the class table on top its first lookup and store, unless it has them or tolua's lookup
// is not there. `installer` and `prepared` are their places on the stack.
void prepareClass(lua_State* L, int installer, int prepared)
{
    const int classIndex = lua_gettop(L);
    lua_pushvalue(L, classIndex);
    lua_rawget(L, prepared);
    const bool done = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    pushOwnField(L, classIndex, "__index");
    pushOwnField(L, classIndex, "__newindex");
    if (done || !lua_isfunction(L, -2))
    {
        lua_settop(L, classIndex);
        return;
    }
    const int index = classIndex + 1;
    const int newIndex = classIndex + 2;
    lua_pushvalue(L, classIndex);
    lua_pushboolean(L, 1);
    lua_rawset(L, prepared);
    const bool hasStore = lua_isfunction(L, newIndex);
    if (!hasStore)
    {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    for (int event = 0; event < (hasStore ? 2 : 1); ++event)
    {
        lua_pushstring(L, event == 0 ? "__index" : "__newindex");
        lua_pushvalue(L, classIndex);
        lua_pushvalue(L, index);
        lua_pushvalue(L, newIndex);
        lua_pushvalue(L, installer);
        lua_pushcclosure(L, event == 0 ? firstLookup : firstStore, kFirstUseUpvalues);
        lua_rawset(L, classIndex);
    }
    lua_settop(L, classIndex);
}

} // namespace

void installMethodLookup(lua_State* L)
{
    const int top = lua_gettop(L);
    if (!pushInstaller(L))
        return;
    const int installer = lua_gettop(L);
    pushPreparedClasses(L);
    const int prepared = lua_gettop(L);
    // Preparing changes no key of the registry, so the walk stays valid.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0)
    {
        if (isClassEntry(L))
            prepareClass(L, installer, prepared);
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

void rememberHandlePeer(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return;
    lua_pushvalue(L, index);
    pushPeers(L);
    lua_pushvalue(L, -2);
    lua_getfenv(L, -1);
    if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX))
    {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void forgetHandlePeer(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return;
    lua_pushvalue(L, index);
    lua_getfield(L, LUA_REGISTRYINDEX, kPeersKey);
    if (lua_istable(L, -1))
    {
        lua_pushvalue(L, -2);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 2);
}

} // namespace tesmo::bindings
