/*
 * Builds a stamp from one stat call, which follows symbolic links, and adds the key count in each
 * outcome, so that setting a key also makes an old stamp differ.
 */
#include "platform/FileStamp.h"

#include "core/ZipUtils.h"

#include <sys/stat.h>

namespace tesmo
{

FileStamp FileStamp::of(const std::string& fullPath)
{
    struct stat info;
    if (::stat(fullPath.c_str(), &info) != 0)
        return {-1, -1, -1, {}, ZipUtils::keyChanges()};
    const FileStamp::Identity identity{static_cast<unsigned long long>(info.st_dev),
                                       static_cast<unsigned long long>(info.st_ino)};
    if (S_ISDIR(info.st_mode))
        return {-1, -1, -1, identity, ZipUtils::keyChanges()};
    // Pipes and devices get the same stamp as a missing file, without an identity.
    if (!S_ISREG(info.st_mode))
        return {-1, -1, -1, {}, ZipUtils::keyChanges()};
    auto nanoseconds = [](const timespec& time) { return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec; };
    return {static_cast<long long>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
            identity, ZipUtils::keyChanges()};
}

} // namespace tesmo
