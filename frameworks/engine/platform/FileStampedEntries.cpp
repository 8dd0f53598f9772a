#include "platform/FileStampedEntries.h"

namespace tesmo
{

FileStampedEntries::File FileStampedEntries::File::now(const std::string& fullPath)
{
    return {fullPath, fullPath.empty() ? FileStamp() : FileStamp::of(fullPath)};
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
    std::erase_if(files, [](const File& file) { return file.fullPath.empty(); });
    _entries.insert_or_assign(key, std::move(files));
}

std::vector<std::string> FileStampedEntries::changedEntries()
{
    std::vector<std::string> changed;
    for (auto entry = _entries.begin(); entry != _entries.end();)
    {
        bool same = true;
        for (const File& file : entry->second)
            same = same && FileStamp::of(file.fullPath) == file.stamp;
        if (same)
        {
            ++entry;
            continue;
        }
        changed.push_back(entry->first);
        entry = _entries.erase(entry);
    }
    return changed;
}

} // namespace tesmo
