/*
 * Holds the stamped files behind each cache key and, after a purge, compares them with the disk to
 * find the keys whose entries are out of date.
 */
#include "platform/FileStampedEntries.h"

#include "platform/FileUtils.h"

#include <algorithm>

namespace tesmo
{

FileStampedEntries::File FileStampedEntries::File::now(const std::string& fullPath)
{
    return {fullPath, fullPath.empty() ? FileStamp() : FileStamp::of(fullPath), {}};
}

FileStampedEntries::File FileStampedEntries::File::asked(const std::string& name)
{
    // A name not found comes back unchanged as the path, so a file that later turns up for it in a
    // search path counts as a change.
    File file = now(name.empty() ? name : FileUtils::getInstance()->fullPathForFilename(name));
    file.askedName = name;
    return file;
}

bool FileStampedEntries::File::changed() const
{
    // The name is resolved again first: leading to another path is a change even if the old file
    // is untouched.
    if (!askedName.empty() && FileUtils::getInstance()->fullPathForFilename(askedName) != fullPath)
        return true;
    return FileStamp::of(fullPath) != stamp;
}

void FileStampedEntries::stamp(const std::string& key, const std::vector<std::string>& fullPaths)
{
    std::vector<File> files;
    files.reserve(fullPaths.size());
    for (const std::string& fullPath : fullPaths)
        files.push_back(File::now(fullPath));
    stampAsRead(key, std::move(files));
}

void FileStampedEntries::stampAsRead(const std::string& key, std::vector<File> files)
{
    // Files without a path are dropped, but the key is stored even with an empty list; such an
    // entry is not reported as changed.
    std::erase_if(files, [](const File& file) { return file.fullPath.empty(); });
    _entries.insert_or_assign(key, std::move(files));
}

std::vector<std::string> FileStampedEntries::changedEntries()
{
    std::vector<std::string> changed;
    for (auto entry = _entries.begin(); entry != _entries.end();)
    {
        const bool same = std::none_of(entry->second.begin(), entry->second.end(),
                                       [](const File& file) { return file.changed(); });
        if (same)
        {
            ++entry;
            continue;
        }
        // The key is copied out before the erase destroys it, and erase returns the next entry to
        // go on from.
        changed.push_back(entry->first);
        entry = _entries.erase(entry);
    }
    return changed;
}

} // namespace tesmo
