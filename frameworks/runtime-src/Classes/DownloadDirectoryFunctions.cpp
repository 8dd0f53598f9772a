#include "DownloadDirectoryFunctions.h"

#include "core/Log.h"
#include "platform/FileUtils.h"
#include "platform/linux/StandardDirectories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tesmo
{
namespace
{

namespace fs = std::filesystem;

constexpr mode_t kDownloadDirectoryMode = 0700;

// Whether an existing entry is a real folder (not a link to one) that belongs to the user.
bool isOwnFolder(const std::string& path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
    {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// The path free of "." and ".." without touching the file system.
fs::path normalized(const fs::path& path)
{
    return path.lexically_normal();
}

// Whether `path` is `base` or lies below it, both already normalised.
bool isWithin(const fs::path& path, const fs::path& base)
{
    auto pathPart = path.begin();
    for (auto basePart = base.begin(); basePart != base.end(); ++basePart)
    {
        if (basePart->empty())
        {
            continue; // a trailing "/" of the base
        }
        if (pathPart == path.end() || *pathPart != *basePart)
        {
            return false;
        }
        ++pathPart;
    }
    return true;
}

// Symbolic links resolved as far as the path exists, so a link cannot lead a check astray.
fs::path resolved(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    return error ? normalized(path) : normalized(result);
}

// Every folder from the download folder down to the target's parent is a real folder, so a
// deletion below it cannot be led elsewhere by a link.
bool hasNoLinkedFolders(const fs::path& base, const fs::path& target)
{
    fs::path walked = base;
    if (!isOwnFolder(walked.string()))
    {
        return false;
    }
    const fs::path relative = target.lexically_relative(base);
    std::vector<fs::path> parts(relative.begin(), relative.end());
    for (size_t index = 0; index + 1 < parts.size(); ++index)
    {
        walked /= parts[index];
        struct stat info
        {
        };
        if (lstat(walked.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        {
            return false;
        }
    }
    return true;
}

int lua_createDownloadDir(lua_State* L)
{
    if (lua_gettop(L) != 0)
    {
        return 0;
    }
    const std::optional<std::string> path = createDownloadDirectory();
    if (!path)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, path->data(), path->size());
    return 1;
}

int lua_deleteDownloadDir(lua_State* L)
{
    if (lua_gettop(L) != 1 || lua_type(L, 1) != LUA_TSTRING)
    {
        return 0;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    deleteInDownloadDirectory(std::string(text, length));
    return 0;
}

int lua_addSearchPath(lua_State* L)
{
    if (lua_gettop(L) != 2)
    {
        return 0;
    }
    std::string path;
    if (lua_type(L, 1) == LUA_TSTRING)
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, 1, &length);
        path.assign(text, length);
    }
    const bool front = lua_toboolean(L, 2) != 0;
    if (!isAllowedSearchPath(path))
    {
        log("addSearchPath: refused \"%s\", outside the app's folders", path.c_str());
        return 0;
    }
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    if (front)
    {
        paths.insert(paths.begin(), path);
    }
    else
    {
        paths.push_back(path);
    }
    files->setSearchPaths(paths);
    return 0;
}

} // namespace

std::string downloadDirectoryPath()
{
    return FileUtils::getInstance()->getWritablePath() + "tmpdir";
}

std::optional<std::string> createDownloadDirectory()
{
    const std::string path = downloadDirectoryPath();
    if (mkdir(path.c_str(), kDownloadDirectoryMode) != 0 && errno != EEXIST)
    {
        log("createDownloadDir: cannot create \"%s\"", path.c_str());
        return std::nullopt;
    }
    if (!isOwnFolder(path))
    {
        log("createDownloadDir: \"%s\" is not a folder of this user", path.c_str());
        return std::nullopt;
    }
    return path;
}

bool deleteInDownloadDirectory(const std::string& path)
{
    if (path.empty() || path.front() != '/')
    {
        log("deleteDownloadDir: refused \"%s\"", path.c_str());
        return false;
    }
    const fs::path base = normalized(downloadDirectoryPath());
    const fs::path target = normalized(path);
    struct stat info
    {
    };
    if (isWithin(target, base) && lstat(base.c_str(), &info) != 0 && errno == ENOENT)
    {
        return false; // nothing was downloaded, so there is nothing to delete
    }
    if (!isWithin(target, base) || !hasNoLinkedFolders(base, target))
    {
        log("deleteDownloadDir: refused \"%s\", not inside the download folder", path.c_str());
        return false;
    }
    std::error_code error;
    // remove_all removes a link itself, not what it points at.
    fs::remove_all(target, error);
    return !error;
}

bool isAllowedSearchPath(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    const fs::path root = resolved(StandardDirectories::resourceRoot());
    if (!files->isAbsolutePath(path))
    {
        return isWithin(resolved(root / path), root);
    }
    const fs::path target = resolved(path);
    for (const std::string& allowed :
         {StandardDirectories::resourceRoot(), files->getWritablePath(), files->getCachesPath()})
    {
        if (isWithin(target, resolved(allowed)))
        {
            return true;
        }
    }
    return false;
}

void register_assetsmanager_test_sample(lua_State* L)
{
    lua_register(L, "createDownloadDir", lua_createDownloadDir);
    lua_register(L, "deleteDownloadDir", lua_deleteDownloadDir);
    lua_register(L, "addSearchPath", lua_addSearchPath);
}

} // namespace tesmo
