#include "editor-support/studio/timeline/ResourceNames.h"

#include "core/Utils.h"
#include "platform/FileUtils.h"

#include <filesystem>

namespace studio::timeline
{

namespace
{

bool climbs(const std::string& name)
{
    for (const std::filesystem::path& part : std::filesystem::path(name))
        if (part == "..")
            return true;
    return false;
}

} // namespace

std::string allowedResourcePath(const std::string& prefix, const std::string& name, const char* what)
{
    const std::string path = prefix + name;
    bool allowed = !name.empty() && !std::filesystem::path(name).is_absolute();
    if (allowed)
    {
        tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
        const std::string fullPath = files->fullPathForFilename(path);
        // A name that is found must lie inside; one that is not may still not climb, since the
        // file it names could appear before it is read.
        allowed = files->isAbsolutePath(fullPath) ? tesmo::utils::isReferencedFileAllowed(name, fullPath)
                                                  : !climbs(name);
    }
    if (allowed)
        return path;
    tesmo::utils::logUnloadedReference(what, prefix, name, "lies outside the resource folders");
    return {};
}

std::string directoryOf(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

} // namespace studio::timeline
