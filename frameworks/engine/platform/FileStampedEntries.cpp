#include "platform/FileStampedEntries.h"

namespace tesmo
{

void FileStampedEntries::stamp(const std::string& key, const std::vector<std::string>& fullPaths)
{
    std::vector<StampedFile> files;
    files.reserve(fullPaths.size());
    for (const std::string& fullPath : fullPaths)
    {
        if (!fullPath.empty())
            files.push_back({fullPath, FileStamp::of(fullPath)});
    }
    _entries.insert_or_assign(key, std::move(files));
}

std::vector<std::string> FileStampedEntries::changedEntries()
{
    std::vector<std::string> changed;
    for (auto entry = _entries.begin(); entry != _entries.end();)
    {
        bool same = true;
        for (const StampedFile& file : entry->second)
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
