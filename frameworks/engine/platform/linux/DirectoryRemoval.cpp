#include "platform/linux/DirectoryRemoval.h"

#include "platform/linux/FolderListing.h"
#include "platform/linux/ScopedDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tesmo
{
namespace DirectoryRemoval
{

namespace
{

constexpr int kMaxDepth = 256;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool removeContents(int directory, int depth);

// Removes one entry of the open folder; a folder is opened without following links, emptied
// and removed.
bool removeEntry(int directory, const std::string& name, int depth)
{
    if (::unlinkat(directory, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const ScopedDescriptor child(::openat(directory, name.c_str(), kDirectoryFlags));
    if (child.get() < 0)
        return false;
    const bool emptied = removeContents(child.get(), depth + 1);
    return emptied && (::unlinkat(directory, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool removeContents(int directory, int depth)
{
    if (depth > kMaxDepth)
        return false;
    // Names are read first: removing entries during a listing may skip some.
    bool removedAll = true;
    std::vector<std::string> names;
    readFolderNames(directory, names); // a listing cut short still removes what it read
    for (const std::string& name : names)
        removedAll = removeEntry(directory, name, depth) && removedAll;
    return removedAll;
}

} // namespace

bool removeTree(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    const int directory = ::open(path.c_str(), kDirectoryFlags);
    if (directory < 0)
        return false;
    const bool emptied = removeContents(directory, 0);
    ::close(directory);
    return emptied && (::rmdir(path.c_str()) == 0 || errno == ENOENT);
}

} // namespace DirectoryRemoval
} // namespace tesmo
