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

// The full path and chunk name of the first candidate that exists along the prefixes.
bool locateScript(const std::string& modulePath, const std::vector<std::string>& prefixes,
                  std::string& fullPath, std::string& chunkName)
{
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr)
        return false;
    static constexpr std::array kExtensions = {".luac", ".lua"};
    for (const std::string& prefix : prefixes)
    {
        for (const char* extension : kExtensions)
        {
            fullPath = files->fullPathForFilename(prefix + modulePath + extension);
            if (!files->isFileExist(fullPath))
                continue;
            chunkName = modulePath + extension;
            return true;
        }
    }
    return false;
}

// The first candidate that exists along the prefixes, read whole.
bool findScript(const std::string& modulePath, const std::vector<std::string>& prefixes, ScriptFile& found)
{
    std::string fullPath;
    if (!locateScript(modulePath, prefixes, fullPath, found.chunkName))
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

int tesmo_lua_loader(lua_State* L)
{
    const std::string modulePath = tesmo::luaModulePath(luaL_checkstring(L, 1));

    const std::vector<std::string> prefixes = tesmo::searchPrefixesOf(L);

    tesmo::ScriptFile script;
    if (!tesmo::findScript(modulePath, prefixes, script))
        return 0;

    tesmo::LuaStack* stack = tesmo::LuaStack::fromLuaState(L);
    const auto* bytes = reinterpret_cast<const char*>(script.bytes.getBytes());
    const int status = stack != nullptr
                           ? stack->luaLoadBuffer(L, bytes, script.bytes.getSize(), script.chunkName.c_str())
                           : luaL_loadbuffer(L, bytes, static_cast<size_t>(script.bytes.getSize()),
                                             script.chunkName.c_str());
    if (status != 0)
    {
        // One line of require's report, like the lines of the other searchers.
        lua_pushliteral(L, "\n\t");
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return 1;
}
