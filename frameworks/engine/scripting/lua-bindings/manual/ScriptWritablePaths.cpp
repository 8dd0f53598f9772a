#include "scripting/lua-bindings/manual/ScriptWritablePaths.h"

#include "platform/FileUtils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tesmo
{

namespace
{

namespace fs = std::filesystem;

// The path with links of its existing part resolved and without "." and ".." or a trailing
// separator; empty when it cannot be resolved.
fs::path resolved(const std::string& text)
{
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::path(text), error);
    if (error)
        return {};
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    return path;
}

bool isStrictlyInside(const fs::path& path, const fs::path& folder)
{
    if (folder.empty() || folder == folder.root_path())
        return false;
    const auto [pathPart, folderPart] = std::mismatch(path.begin(), path.end(), folder.begin(), folder.end());
    return folderPart == folder.end() && pathPart != path.end();
}

} // namespace

bool isScriptWritablePath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos || !fs::path(path).is_absolute())
        return false;
    const fs::path target = resolved(path);
    if (target.empty())
        return false;
    FileUtils* fileUtils = FileUtils::getInstance();
    for (const std::string& folder : {fileUtils->getWritablePath(), fileUtils->getCachesPath()})
    {
        if (!folder.empty() && isStrictlyInside(target, resolved(folder)))
            return true;
    }
    return false;
}

} // namespace tesmo
