#include "platform/FileStamp.h"

#include "core/ZipUtils.h"

#include <sys/stat.h>

namespace tesmo
{

FileStamp FileStamp::of(const std::string& fullPath)
{
    struct stat info;
    if (::stat(fullPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {-1, -1, ZipUtils::keyChanges()};
    return {static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec, ZipUtils::keyChanges()};
}

} // namespace tesmo
