#include "platform/linux/FolderListing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tesmo
{

bool readFolderNames(int folder, std::vector<std::string>& names)
{
    const int copy = folder >= 0 ? ::fcntl(folder, F_DUPFD_CLOEXEC, 0) : -1;
    if (copy < 0)
        return false;
    DIR* listing = ::fdopendir(copy);
    if (listing == nullptr)
    {
        ::close(copy);
        return false;
    }
    // The copy shares its offset with the original, which an earlier listing may have moved.
    ::rewinddir(listing);
    errno = 0;
    while (const dirent* entry = ::readdir(listing))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const bool complete = errno == 0;
    ::closedir(listing);
    return complete;
}

} // namespace tesmo
