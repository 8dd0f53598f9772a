/*
 * Answers path queries through stat and replaces files by way of a temporary one beside the
 * target. The replacement goes in a fixed order: create, write, flush, close, rename; a failure
 * after the creation removes the temporary file. Failures come back as false, without a reason.
 */
#include "platform/linux/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmo
{
namespace FileSystem
{

namespace
{

// Unique within the process; the pid makes it unique between processes.
std::string temporaryNameFor(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool writeAll(int fd, const void* bytes, size_t size)
{
    const auto* cursor = static_cast<const char*>(bytes);
    while (size > 0)
    {
        // write may take fewer bytes than asked: if 4 of 10 go out, the cursor moves by 4 and the
        // loop asks again for the other 6.
        const ssize_t written = ::write(fd, cursor, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Opens a fresh temporary file; the mode lets the umask decide the permissions, as for any new file.
int createTemporaryFile(const std::string& path, std::string& outName)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        outName = temporaryNameFor(path);
        const int fd = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken, such as a leftover of an earlier process with the same pid,
        // is worth another try; the counter makes the next name different.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool createDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The error code is not consulted; what counts is whether a folder is there now.
    return isDirectory(path);
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size)
{
    if (path.empty() || isDirectory(path))
        return false;
    std::string temporary;
    const int fd = createTemporaryFile(path, temporary);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when the write failed.
    written = (::close(fd) == 0) && written;
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace FileSystem
} // namespace tesmo
