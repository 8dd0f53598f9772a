#include "scripting/lua-bindings/manual/ScriptWritablePaths.h"

#include "core/Utils.h"

#include <filesystem>

namespace tesmo
{

bool isScriptWritablePath(const std::string& path)
{
    // A zero byte would cut the name the system sees short of the one that was checked.
    return !path.empty() && path.find('\0') == std::string::npos &&
           std::filesystem::path(path).is_absolute() && utils::isInsideWritableFolders(path);
}

} // namespace tesmo
