/*
 * Decides whether a file name held in a layout may be joined to the layout's folder, and joins it
 * if so. A name is judged by its text first; only one with a ".." part needs its resolved path.
 * Refused names are logged and come back empty, and the image variant also has a missing file
 * reported.
 */
#include "editor-support/studio/LayoutResourceNames.h"

#include "core/Utils.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"

#include <filesystem>

namespace studio
{

namespace
{

// Compares whole path parts, so "a..b.png" does not climb and "ui/../b.png" does.
bool climbs(const std::string& name)
{
    for (const auto& part : std::filesystem::path(name))
    {
        if (part == "..")
            return true;
    }
    return false;
}

} // namespace

bool isLayoutNameAllowed(const std::string& folder, const std::string& name)
{
    if (name.empty())
        return true;
    // The slash is tested on its own because on Windows "/a.png" has no drive and does not count
    // as absolute.
    if (name.front() == '/' || std::filesystem::path(name).is_absolute())
        return false;
    // A name without ".." stays under its folder.
    if (!climbs(name))
        return true;
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    // Resolved with the folder in front; a result that is still not absolute is refused.
    const std::string fullPath = files->fullPathForFilename(folder + name);
    return files->isAbsolutePath(fullPath) && tesmo::utils::isReferencedFileAllowed(name, fullPath);
}

std::string layoutResourcePath(const std::string& folder, const std::string& name)
{
    if (name.empty())
        return {};
    if (isLayoutNameAllowed(folder, name))
        return folder + name;
    tesmo::utils::logUnloadedReference("GUIReader", folder, name, "lies outside the resource folders");
    return {};
}

std::string layoutImagePath(const std::string& folder, const std::string& name)
{
    const std::string path = layoutResourcePath(folder, name);
    // The name the developer sees in the editor is not the one looked for: the line says why.
    if (!path.empty() && !folder.empty())
        tesmo::MissingFileLog::reportIfMissing(path, "GUIReader, which put the folder of the layout \"" +
                                                         folder + "\" before the name \"" + name +
                                                         "\" in the file");
    return path;
}

} // namespace studio
