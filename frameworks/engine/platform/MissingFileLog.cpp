#include "platform/MissingFileLog.h"

#include "core/Log.h"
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
    std::unordered_set<std::string> names;
};

Reported& reported()
{
    static Reported state;
    return state;
}

} // namespace

bool MissingFileLog::reportIfMissing(const std::string& name, const std::string& askedBy)
{
    if (FileUtils::getInstance()->isFileExist(name))
        return false;
    Reported& state = reported();
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // One line a file, however its name is spelled.
        first = state.names.insert(FileUtils::normalPath(name)).second;
    }
    if (first)
        log("%s: the file \"%s\" is missing", askedBy.c_str(), name.c_str());
    return true;
}

} // namespace tesmo
