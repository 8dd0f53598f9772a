/*
 * Works out the resource, data and cache folders from environment variables, with fallbacks when
 * these give nothing usable. The data and cache folders share applicationFolderUnder, which falls
 * back to the home directory and creates the folder on each call. Failures are not reported to the
 * caller: a path always comes back.
 */
#include "platform/linux/StandardDirectories.h"

#include "core/Log.h"
#include "platform/linux/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace tesmo
{
namespace StandardDirectories
{

namespace
{

constexpr const char* kApplicationFolder = "tesmo/";

std::string withTrailingSlash(std::string path)
{
    // An empty path becomes "/", and a path that already ends in a slash is not given a second
    // one.
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// Environment values that are unset, empty or relative do not count (as the XDG rules say).
const char* absoluteEnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string homeDirectory()
{
    if (const char* home = absoluteEnvironmentPath("HOME"))
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so found must be tested as well.
    // pw_dir points into buffer; returning it as a string copies it before the buffer is freed.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    log("No home directory; keeping user files under /tmp");
    return "/tmp";
}

// The XDG base folder named by the variable, or home + fallback, with our folder inside it.
std::string applicationFolderUnder(const char* variable, const char* homeFallback)
{
    std::string base;
    if (const char* configured = absoluteEnvironmentPath(variable))
        base = configured;
    else
        base = withTrailingSlash(homeDirectory()) + homeFallback;
    // With the variable set to /data this gives /data/tesmo/.
    const std::string folder = withTrailingSlash(base) + kApplicationFolder;
    // A failure is only logged and the path is still returned, so callers must expect that opening
    // files in it can fail.
    if (!FileSystem::createDirectories(folder))
        log("Cannot create the folder %s", folder.c_str());
    return folder;
}

} // namespace

std::string resourceRoot()
{
    std::error_code error;
    std::filesystem::path root;
    const char* configured = std::getenv("TESMO_RESOURCE_ROOT");
    // Unlike the XDG variables, a relative value counts here and is resolved against the working
    // directory.
    if (configured != nullptr && configured[0] != '\0')
        root = std::filesystem::absolute(configured, error);
    else
        root = std::filesystem::current_path(error);
    if (error || root.empty())
        return "/";
    return withTrailingSlash(root.string());
}

std::string userData()
{
    return applicationFolderUnder("XDG_DATA_HOME", ".local/share");
}

std::string userCache()
{
    return applicationFolderUnder("XDG_CACHE_HOME", ".cache");
}

} // namespace StandardDirectories
} // namespace tesmo
