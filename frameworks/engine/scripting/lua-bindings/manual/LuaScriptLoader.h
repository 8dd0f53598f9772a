#pragma once

#include <lua.hpp>
#include <string>
#include <string_view>
#include <vector>

// The searcher that require uses for every script: it turns the module name into file names
// along package.path, finds and reads them through FileUtils (".luac" before ".lua" under each
// prefix) and loads the bytes with LuaStack::luaLoadBuffer, which deciphers ciphered files.
// Returns the loaded chunk; when no file exists, the names it tried as lines of require's report,
// so that require goes on to its next searcher; a file that exists but does not compile or
// decipher raises "error loading module '<name>' from file '<file>':" and the error, as Lua's own
// file searcher does.
int tesmo_lua_loader(lua_State* L);

namespace tesmo
{

// The module's path: a trailing ".lua" or ".luac" dropped, then every "." made a "/"
// ("app.views.main" gives "app/views/main", "src/main.lua" gives "src/main").
std::string luaModulePath(std::string_view moduleName);

// The file-name prefixes of a package.path, in order: each ";"-separated entry without a
// leading "./", cut before its first "?.lua" (an entry without one is taken whole).
std::vector<std::string> luaSearchPrefixes(std::string_view packagePath);

// Whether the loader would find a file for the module along the state's package.path.
bool luaScriptExists(lua_State* L, std::string_view moduleName);

} // namespace tesmo
