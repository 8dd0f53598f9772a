#include "scripting/lua-bindings/manual/LuaScriptLoader.h"

#include "core/Data.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <algorithm>
#include <array>

namespace tesmo
{

namespace
{

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct ScriptFile
{
    Data bytes;
    std::string chunkName;
};

// The full path and chunk name of the first candidate that exists along the prefixes; the names
// tried in vain go to `tried` when it is given.
bool locateScript(const std::string& modulePath, const std::vector<std::string>& prefixes,
                  std::string& fullPath, std::string& chunkName, std::vector<std::string>* tried = nullptr)
{
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr)
        return false;
    static constexpr std::array kExtensions = {".luac", ".lua"};
    for (const std::string& prefix : prefixes)
    {
        for (const char* extension : kExtensions)
        {
            const std::string candidate = prefix + modulePath + extension;
            fullPath = files->fullPathForFilename(candidate);
            if (!files->isFileExist(fullPath))
            {
                if (tried != nullptr)
                    tried->push_back(candidate);
                continue;
            }
            chunkName = modulePath + extension;
            return true;
        }
    }
    return false;
}

// The first candidate that exists along the prefixes, read whole.
bool findScript(const std::string& modulePath, const std::vector<std::string>& prefixes, ScriptFile& found,
                std::vector<std::string>& tried)
{
    std::string fullPath;
    if (!locateScript(modulePath, prefixes, fullPath, found.chunkName, &tried))
        return false;
    found.bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    return !found.bytes.isNull();
}

std::vector<std::string> searchPrefixesOf(lua_State* L)
{
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    const char* packagePath = lua_tostring(L, -1);
    std::vector<std::string> prefixes = tesmo::luaSearchPrefixes(packagePath != nullptr ? packagePath : "");
    lua_pop(L, 2);
    return prefixes;
}

} // namespace

std::string luaModulePath(std::string_view moduleName)
{
    for (std::string_view extension : {".lua", ".luac"})
    {
        if (endsWith(moduleName, extension))
        {
            moduleName.remove_suffix(extension.size());
            break;
        }
    }
    std::string path(moduleName);
    std::replace(path.begin(), path.end(), '.', '/');
    return path;
}

bool luaScriptExists(lua_State* L, std::string_view moduleName)
{
    std::string fullPath;
    std::string chunkName;
    return locateScript(luaModulePath(moduleName), searchPrefixesOf(L), fullPath, chunkName);
}

std::vector<std::string> luaSearchPrefixes(std::string_view packagePath)
{
    std::vector<std::string> prefixes;
    size_t begin = 0;
    while (begin < packagePath.size())
    {
        size_t end = packagePath.find(';', begin);
        if (end == std::string_view::npos)
            end = packagePath.size();
        std::string_view entry = packagePath.substr(begin, end - begin);
        if (entry.starts_with("./"))
            entry.remove_prefix(2);
        prefixes.emplace_back(entry.substr(0, entry.find("?.lua")));
        begin = end + 1;
    }
    return prefixes;
}

} // namespace tesmo

namespace tesmo
{
namespace
{

enum class ScriptLoad
{
    Loaded,
    NotFound,
    Failed
};

// Leaves the loaded chunk, require's report lines for the names tried, or the load error as Lua's
// own file searcher words it. Every C++ object is gone when it returns, before an error is raised.
ScriptLoad loadScript(lua_State* L)
{
    const char* moduleName = luaL_checkstring(L, 1);
    const std::string modulePath = luaModulePath(moduleName);
    ScriptFile script;
    std::vector<std::string> tried;
    if (!findScript(modulePath, searchPrefixesOf(L), script, tried))
    {
        std::string report;
        for (const std::string& name : tried)
            report += "\n\tno file '" + name + "'";
        lua_pushlstring(L, report.data(), report.size());
        return ScriptLoad::NotFound;
    }
    LuaStack* stack = LuaStack::fromLuaState(L);
    const auto* bytes = reinterpret_cast<const char*>(script.bytes.getBytes());
    const int status = stack != nullptr
                           ? stack->luaLoadBuffer(L, bytes, script.bytes.getSize(), script.chunkName.c_str())
                           : luaL_loadbuffer(L, bytes, static_cast<size_t>(script.bytes.getSize()),
                                             script.chunkName.c_str());
    if (status == 0)
        return ScriptLoad::Loaded;
    // A file that exists but does not compile or decipher ends the search: reporting it among the
    // names not found would hide the real error.
    const char* error = lua_tostring(L, -1);
    lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", moduleName, script.chunkName.c_str(),
                    error != nullptr ? error : "(no message)");
    return ScriptLoad::Failed;
}

} // namespace
} // namespace tesmo

int tesmo_lua_loader(lua_State* L)
{
    if (tesmo::loadScript(L) == tesmo::ScriptLoad::Failed)
        return lua_error(L);
    return 1;
}
