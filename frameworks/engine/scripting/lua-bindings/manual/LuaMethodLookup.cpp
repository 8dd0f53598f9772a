#include "scripting/lua-bindings/manual/LuaMethodLookup.h"

#include "core/Log.h"

#include <cstring>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kInstallerKey = "tesmo.methodLookup";

// Called with tolua's and debug's tables, returns the function that installs the lookup on
// one class table. Every way a script can give a handle a peer table marks the handle first.
constexpr const char* kLookupSource = R"lua(
local tolua, debug = ...
local type, rawget, rawset, getmetatable, setmetatable = type, rawget, rawset, getmetatable, setmetatable
local assert, loadstring, table, unpack = assert, loadstring, table, unpack
local maxLevels = 32
local weakKeys = {__mode = "k"}
local peered = setmetatable({}, weakKeys)
local installed = setmetatable({}, weakKeys)

local function markPeered(object)
    if type(object) == "userdata" then
        peered[object] = true
    end
end

-- Not tail calls, so that their errors still name the function the script called.
if type(tolua) == "table" and type(tolua.setpeer) == "function" then
    local setpeer = tolua.setpeer
    tolua.setpeer = function(object, peer)
        markPeered(object)
        setpeer(object, peer)
    end
end
if type(debug) == "table" and type(debug.setfenv) == "function" then
    local setfenv = debug.setfenv
    debug.setfenv = function(object, env)
        markPeered(object)
        local result = setfenv(object, env)
        return result
    end
end

-- The lookup of a class whose chain of class tables is n long is written out level by level
-- (a loop would keep the JIT from compiling the callers); one maker per length.
local makers = {}

local function maker(n)
    if makers[n] then
        return makers[n]
    end
    local names = {}
    for level = 1, n do
        names[level] = "l" .. level
    end
    local lines = {"local type, rawget, peered, index, " .. table.concat(names, ", ") .. " = ...",
                   "return function(object, key)",
                   "if type(object) ~= 'userdata' or type(key) ~= 'string' or peered[object] then",
                   "return index(object, key)",
                   "end",
                   "local value"}
    for level = 1, n do
        lines[#lines + 1] = ("value = rawget(l%d, key) if value ~= nil then return value end"):format(level)
        -- Variables are tolua's to read, and so is everything above them.
        lines[#lines + 1] = ("if rawget(l%d, '.get') ~= nil then return index(object, key) end"):format(level)
    end
    lines[#lines + 1] = "return index(object, key)"
    lines[#lines + 1] = "end"
    makers[n] = assert(loadstring(table.concat(lines, "\n"), "=method lookup"))
    return makers[n]
end

return function(class)
    local index, newindex = rawget(class, "__index"), rawget(class, "__newindex")
    if installed[class] or type(index) ~= "function" then
        return
    end
    -- The chain is fixed once the class is registered.
    local levels = {}
    local level = class
    while level ~= nil and #levels < maxLevels do
        levels[#levels + 1] = level
        level = getmetatable(level)
    end
    if level ~= nil then
        return
    end
    installed[class] = true
    rawset(class, "__index", maker(#levels)(type, rawget, peered, index, unpack(levels)))
    if type(newindex) == "function" then
        -- A field stored on a handle lands in its peer table.
        rawset(class, "__newindex", function(object, key, value)
            markPeered(object)
            newindex(object, key, value)
        end)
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
    if (lua_pcall(L, 2, 1, 0) != 0 || !lua_isfunction(L, -1))
    {
        log("the method lookup does not start: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kInstallerKey);
    return true;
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

} // namespace

void installMethodLookup(lua_State* L)
{
    const int top = lua_gettop(L);
    if (!pushInstaller(L))
        return;
    const int installer = lua_gettop(L);
    // Installing changes no key of the registry, so the walk stays valid.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0)
    {
        if (isClassEntry(L))
        {
            lua_pushvalue(L, installer);
            lua_pushvalue(L, -2);
            if (lua_pcall(L, 1, 0, 0) != 0)
                lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

} // namespace tesmo::bindings
