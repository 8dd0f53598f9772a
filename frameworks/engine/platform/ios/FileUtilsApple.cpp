/*
 * Resolves file names against the resource root, names the per-user folders and moves property
 * lists between disk and value containers. Reads and existence tests go through onDisk, while
 * writeToFile passes its path on unchanged.
 */
#include "platform/ios/FileUtilsApple.h"

#include "platform/linux/FileSystem.h"
#include "platform/linux/PropertyList.h"
#include "platform/linux/StandardDirectories.h"

namespace tesmo
{

FileUtilsApple::FileUtilsApple() : _resourceRoot(StandardDirectories::resourceRoot())
{
    // Relative search paths resolve under the resource root.
    _defaultResRootPath = _resourceRoot;
}

FileUtilsApple::~FileUtilsApple() = default;

std::string FileUtilsApple::getWritablePath() const
{
    return StandardDirectories::userData();
}

std::string FileUtilsApple::getCachesPath() const
{
    return StandardDirectories::userCache();
}

std::string FileUtilsApple::onDisk(const std::string& path) const
{
    return isAbsolutePath(path) ? path : _resourceRoot + path;
}

bool FileUtilsApple::isFileExistInternal(const std::string& filePath) const
{
    // An empty path is refused first, because onDisk would turn it into the resource root itself.
    return !filePath.empty() && FileSystem::exists(onDisk(filePath));
}

std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename)
{
    std::string path = directory;
    // The separator is added only where it is missing, and an empty directory gets none, as a
    // leading slash would make the path absolute.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path = onDisk(path + filename);
    return FileSystem::exists(path) ? path : std::string();
}

ValueMap FileUtilsApple::getValueMapFromFile(const std::string& filename)
{
    Value list = PropertyList::readFile(onDisk(fullPathForFilename(filename)));
    // A list whose top level is not a map gives an empty map, which callers cannot tell from a
    // list with no entries.
    if (list.getType() != Value::Type::MAP)
        return {};
    return std::move(list.asValueMap());
}

ValueVector FileUtilsApple::getValueVectorFromFile(const std::string& filename)
{
    Value list = PropertyList::readFile(onDisk(fullPathForFilename(filename)));
    if (list.getType() != Value::Type::VECTOR)
        return {};
    return std::move(list.asValueVector());
}

bool FileUtilsApple::writeToFile(const ValueMap& dict, const std::string& fullPath)
{
    return PropertyList::writeFile(dict, fullPath);
}

} // namespace tesmo
