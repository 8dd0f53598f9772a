/*
 * Keeps a small record in a folder: a key on the first line, then a version that runs to the end
 * of the file. Writing goes through an open folder descriptor, while reading and removing build a
 * path from a prefix. The reader gives back a version only when the content starts with the very
 * key and newline that the writer puts first.
 */
#include "extensions/InstalledVersionFile.h"

#include "platform/linux/ScopedDescriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tesmo::extension::InstalledVersionFile
{

namespace
{

// One call may take only part of the bytes, so each turn continues after those already taken. An
// interrupted call is repeated; an error or a count of zero gives up.
bool writeAll(int file, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

} // namespace

bool write(int folder, const std::string& versionKey, const std::string& version)
{
    // The staging folder holds hard links to the live files: a file there is replaced, never
    // written into.
    if (::unlinkat(folder, kFileName, 0) != 0 && errno != ENOENT)
        return false;
    // O_EXCL makes the open fail if a file has appeared under the name since the unlink, so an
    // existing file is not written into.
    const ScopedDescriptor file(
        ::openat(folder, kFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    return file.get() >= 0 && writeAll(file.get(), versionKey + "\n" + version) && ::fsync(file.get()) == 0;
}

std::optional<std::string> read(const std::string& storagePath, const std::string& versionKey,
                                size_t maxVersionBytes)
{
    // O_NONBLOCK keeps the open from waiting when the name belongs to a pipe.
    const ScopedDescriptor file(
        ::open((storagePath + kFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    // A key of 10 bytes and a maximum of 32 give 43: key, newline and version.
    const size_t limit = versionKey.size() + 1 + maxVersionBytes;
    std::string content;
    char chunk[4096];
    for (;;)
    {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        content.append(chunk, static_cast<size_t>(count));
        if (content.size() > limit)
            return std::nullopt;
    }
    // Content shorter than the key line differs here too, so the substr below starts within the
    // string.
    if (content.compare(0, versionKey.size() + 1, versionKey + "\n") != 0)
        return std::nullopt;
    return content.substr(versionKey.size() + 1);
}

void remove(const std::string& storagePath)
{
    ::unlink((storagePath + kFileName).c_str());
}

} // namespace tesmo::extension::InstalledVersionFile
