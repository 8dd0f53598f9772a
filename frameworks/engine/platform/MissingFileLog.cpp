#include "platform/MissingFileLog.h"

#include "core/Log.h"
#include "platform/FailedFiles.h"
#include "platform/FileUtils.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace tesmo
{

namespace
{

struct Reported
{
    std::mutex mutex;
    std::unordered_set<std::string> missing;
    // By what refused them, the files refused as they were then: another reader may take the file.
    std::unordered_map<std::string, FailedFiles> refusedBy;
    // By what could not use them and why, the files named so as they were then; never skipped.
    std::unordered_map<std::string, FailedFiles> notUsedBy;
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

// The file the name leads to, in its normal form; the name's own for a name that leads to none,
// which is then a file that never changes.
std::string refusedFile(const std::string& name)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name);
    return fullPath.empty() ? FileUtils::normalPath(name) : fullPath;
}

// True the first time the file is remembered in that set as it is now: a file written again is
// refused, and named, again.
bool firstOf(std::unordered_map<std::string, FailedFiles> Reported::*kept, const std::string& key,
             const std::string& name)
{
    const std::string file = refusedFile(name);
    Reported& state = reported();
    std::lock_guard<std::mutex> lock(state.mutex);
    return (state.*kept)[key].remember(file);
}

std::string withoutTrailingLineEnds(const std::string& text)
{
    const size_t end = text.find_last_not_of("\r\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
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

void MissingFileLog::reportRefused(const std::string& name, const FileReader::Words& askedBy,
                                   const std::string& reason)
{
    if (!firstOf(&Reported::refusedBy, askedBy.text(), name))
        return;
    log("%s: the file \"%s\" is refused: %s", askedBy.c_str(), name.c_str(), withoutTrailingLineEnds(reason).c_str());
}

void MissingFileLog::reportUndecodable(const std::string& fullPath, const FileReader::Words& askedBy,
                                       const std::string& failure)
{
    Reported& state = reported();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.refusedBy[askedBy.text()].name(fullPath, askedBy, failure.c_str());
}

bool MissingFileLog::refusedAsItIs(const std::string& name, const FileReader::Words& askedBy)
{
    const std::string file = refusedFile(name);
    Reported& state = reported();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto refused = state.refusedBy.find(askedBy.text());
    return refused != state.refusedBy.end() && refused->second.failedAsItIs(file);
}

void MissingFileLog::reportNotUsed(const std::string& name, const FileReader::Words& askedBy,
                                   const std::string& reason)
{
    const std::string said = withoutTrailingLineEnds(reason);
    if (firstOf(&Reported::notUsedBy, askedBy.text() + "\n" + said, name))
        log("%s: the file \"%s\" is not used: %s; it is read again when next asked for", askedBy.c_str(),
            name.c_str(), said.c_str());
}

} // namespace tesmo
