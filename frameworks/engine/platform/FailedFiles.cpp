#include "platform/FailedFiles.h"

#include "core/Log.h"
#include "platform/FileUtils.h"

namespace tesmo
{

bool FailedFiles::failedAsItIs(const std::string& fullPath) const
{
    const std::string file = FileUtils::normalPath(fullPath);
    const auto failed = _failed.find(file);
    return failed != _failed.end() && failed->second == FileStamp::of(file);
}

bool FailedFiles::remember(const std::string& fullPath)
{
    const std::string file = FileUtils::normalPath(fullPath);
    return rememberAs(file, FileStamp::of(file));
}

bool FailedFiles::name(const std::string& fullPath, const char* askedBy, const char* failure)
{
    const std::string file = FileUtils::normalPath(fullPath);
    const FileStamp stamp = FileStamp::of(file);
    if (stamp.size < 0)
        return false;
    if (rememberAs(file, stamp))
        log("%s: \"%s\" %s; it is not tried again until it changes", askedBy, file.c_str(), failure);
    return true;
}

bool FailedFiles::rememberAs(const std::string& file, const FileStamp& stamp)
{
    const auto [entry, added] = _failed.try_emplace(file, stamp);
    if (!added && entry->second == stamp)
        return false;
    entry->second = stamp;
    return true;
}

} // namespace tesmo
