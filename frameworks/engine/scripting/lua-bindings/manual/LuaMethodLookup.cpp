#include "scripting/lua-bindings/manual/LuaMethodLookup.h"

#include "core/Log.h"

#include <cstring>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kInstallerKey = "tesmo.methodLookup";
constexpr const char* kPeersKey = "tesmo.handlePeers";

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

// Pushes the mirror of the handles' peer tables, made on the first call. Weak both ways: it
// keeps neither a handle nor its peer alive, even when the peer refers to its handle.
void pushPeers(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kPeersKey);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "kv");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kPeersKey);
}

// Called with tolua's and debug's tables, the function that reads a handle's peer, the table
// that mirrors the peers and the registry; returns the function that installs the lookup on every
// class table registered so far.
constexpr const char* kLookupSource = R"lua(
local tolua, debug, peerOf, peers, registry = ...
local type, rawget, rawset, getmetatable, next = type, rawget, rawset, getmetatable, next
local assert, loadstring, table, unpack = assert, loadstring, table, unpack
local maxLevels = 32
local installed = setmetatable({}, {__mode = "k"})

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

local function install(class)
    local index, newindex = rawget(class, "__index"), rawget(class, "__newindex")
    if installed[class] or type(index) ~= "function" then
        return
    end
    -- The chain is fixed once the class is registered.
    local n, level = 0, class
    while level ~= nil and n < maxLevels do
        n = n + 1
        levels[n] = level
        level = getmetatable(level)
    end
    if level == nil then
        installed[class] = true
        rawset(class, "__index", maker(n)(index, unpack(levels, 1, n)))
        if type(newindex) == "function" then
            rawset(class, "__newindex", storeFor(newindex))
        end
    end
    for i = 1, n do
        levels[i] = nil
    end
end

-- tolua++ registers each class table under its type name and the name under the table.
-- Installing changes no key of the registry, so the walk stays valid.
return function()
    for key, value in next, registry do
        if type(key) == "string" and type(value) == "table" and rawget(registry, value) == key then
            install(value)
        end
    end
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
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    if (lua_pcall(L, 5, 1, 0) != 0 || !lua_isfunction(L, -1))
    {
        log("the method lookup does not start: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kInstallerKey);
    return true;
}

} // namespace

void installMethodLookup(lua_State* L)
{
    const int top = lua_gettop(L);
    if (pushInstaller(L) && lua_pcall(L, 0, 0, 0) != 0)
        log("the method lookup is not installed: %s", lua_tostring(L, -1));
    lua_settop(L, top);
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
