/*
 * Keeps one stamp per failed path and compares it with a fresh one, so that a failure counts only
 * while the file stays as it was.
 */
#include "platform/FailedFiles.h"

#include "core/Log.h"

namespace tesmo
{

bool FailedFiles::failedAsItIs(const std::string& fullPath) const
{
    const auto failed = _failed.find(fullPath);
    return failed != _failed.end() && failed->second == FileStamp::of(fullPath);
}

bool FailedFiles::remember(const std::string& fullPath)
{
    return rememberAs(fullPath, FileStamp::of(fullPath));
}

bool FailedFiles::name(const std::string& fullPath, const FileReader::Words& askedBy, const char* failure)
{
    // One stamp serves the test, the record and the log line, so they agree even if the file
    // changes meanwhile.
    const FileStamp stamp = FileStamp::of(fullPath);
    if (stamp.size < 0 && !stamp.isFolder())
        return false;
    if (rememberAs(fullPath, stamp))
        log("%s: \"%s\" %s; it is not tried again until it changes", askedBy.c_str(), fullPath.c_str(),
            stamp.isFolder() ? "is a folder" : failure);
    return true;
}

bool FailedFiles::rememberAs(const std::string& fullPath, const FileStamp& stamp)
{
    const auto [entry, added] = _failed.try_emplace(fullPath, stamp);
    // A known path with a different stamp has failed anew: the stamp is replaced and the caller
    // reports it.
    if (!added && entry->second == stamp)
        return false;
    entry->second = stamp;
    return true;
}

} // namespace tesmo
