#include "platform/MissingFileLog.h"

#include "core/Log.h"
#include "platform/FailedFiles.h"
#include "platform/FileUtils.h"

#include <mutex>
#include <unordered_set>

namespace tesmo
{

namespace
{

struct Reported
{
    std::mutex mutex;
    std::unordered_set<std::string> missing;
    // By the file the name leads to, as it was when refused.
    FailedFiles refused;
};

Reported& reported()
{
    static Reported state;
    return state;
}

// True the first time the name is added to that set of reported names: one line a file, however its
// name is spelled.
bool firstMissing(const std::string& name)
{
    Reported& state = reported();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.missing.insert(FileUtils::normalPath(name)).second;
}

// True the first time the file the name leads to is refused as it is now: a file written again
// is refused, and named, again. A name that leads to no file is one that never changes.
bool firstRefusal(const std::string& name)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name);
    const std::string key = fullPath.empty() ? FileUtils::normalPath(name) : fullPath;
    Reported& state = reported();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.refused.remember(key);
}

} // namespace

bool MissingFileLog::reportIfMissing(const std::string& name, const std::string& askedBy)
{
    if (FileUtils::getInstance()->isFileExist(name))
        return false;
    if (firstMissing(name))
        log("%s: the file \"%s\" is missing", askedBy.c_str(), name.c_str());
    return true;
}

void MissingFileLog::reportRefused(const std::string& name, const std::string& askedBy,
                                   const std::string& reason)
{
    if (!firstRefusal(name))
        return;
    const size_t end = reason.find_last_not_of("\r\n");
    const std::string said = end == std::string::npos ? std::string() : reason.substr(0, end + 1);
    log("%s: the file \"%s\" is refused: %s", askedBy.c_str(), name.c_str(), said.c_str());
}

} // namespace tesmo
