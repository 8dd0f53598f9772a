#include "platform/WarnedFiles.h"

#include "core/Log.h"
#include "platform/FailedFiles.h"

#include <mutex>

namespace tesmo
{

void WarnedFiles::name(const std::string& fullPath, const FileReader::Words& askedBy, const std::string& warnings)
{
    static std::mutex mutex;
    // FailedFiles keeps any file by its stamp; here they are files that warned.
    static FailedFiles warned;
    std::lock_guard<std::mutex> lock(mutex);
    if (warned.remember(fullPath))
        log("%s: \"%s\" decodes despite damage (%s); it is not named again until it changes", askedBy.c_str(),
            fullPath.c_str(), warnings.c_str());
}

} // namespace tesmo
