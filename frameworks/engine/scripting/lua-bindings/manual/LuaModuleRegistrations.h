#pragma once

#include <lua.hpp>
#include <span>

namespace tesmo
{

// One script module's register function, by the name the binding modules give it.
struct LuaModuleRegistration
{
    const char* name;
    // Null while the module is not built yet; skipped then.
    lua_CFunction registerModule;
};

// The script modules in the order the stack registers them; a later module may overwrite
// what an earlier one registered, so the order decides which wins.
std::span<const LuaModuleRegistration> luaModuleRegistrations();

// Calls each registration that exists, in order, with the global table on top of the Lua
// stack, and restores the stack after each; then gives every registered class the quick
// method lookup.
void registerLuaModules(lua_State* L, std::span<const LuaModuleRegistration> registrations);

} // namespace tesmo
