// Unpacks arbitrary bytes as a hot-update package into a staging folder beside a live folder. The
// unpacker may fail, but nothing may appear or change outside the staging folder.
#include "FuzzRequire.h"
#include "extensions/UpdatePackageUnpacker.h"
#include "platform/linux/DirectoryRemoval.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tesmo::fuzz::require;

namespace
{

namespace fs = std::filesystem;

// The folder is made on the first call and shared by all later inputs, so each run must leave it
// as it found it. The path ends in a slash, and callers append names directly.
const std::string& rootFolder()
{
    static const std::string root = []
    {
        std::string pattern = (fs::temp_directory_path() / "tesmo-update-fuzz-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so pattern holds the real path only after
        // this call.
        require(::mkdtemp(pattern.data()) != nullptr);
        const std::string made = pattern + "/";
        require(::mkdir((made + "live").c_str(), 0755) == 0);
        const int file = ::open((made + "live/kept.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        require(file >= 0 && ::write(file, "kept", 4) == 4);
        ::close(file);
        return made;
    }();
    return root;
}

// The names directly in the folder, sorted.
std::string listing(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* stream = ::opendir(folder.c_str());
    require(stream != nullptr);
    while (const dirent* entry = ::readdir(stream))
        names.emplace_back(entry->d_name);
    ::closedir(stream);
    // readdir gives names in no fixed order, so they are sorted to compare with a fixed string.
    // "." and ".." are kept in the list.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += name + "/";
    return joined;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& root = rootFolder();
    const std::string package = root + "package.zip";
    // The same file is reused for each input; without O_TRUNC a shorter package would keep the
    // tail of the longer one before it.
    const int file = ::open(package.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    require(file >= 0 && ::write(file, data, size) == static_cast<ssize_t>(size));
    ::close(file);
    // mkdir fails if the folder exists, so this relies on the removal at the end of the previous
    // run.
    require(::mkdir((root + "staging").c_str(), 0755) == 0);
    const int staging = ::open((root + "staging").c_str(), O_RDONLY | O_DIRECTORY);
    require(staging >= 0);

    tesmo::extension::UpdatePackageUnpacker unpacker([](const std::string&) {}, {1024 * 1024, 64});
    unpacker.unpack(package, staging, "S/");
    ::close(staging);

    require(listing(root) == "./../live/package.zip/staging/");
    require(listing(root + "live") == "./../kept.txt/");
    struct stat kept
    {
    };
    // A hard link to kept.txt made from staging would raise its link count to 2. This has to be
    // checked before staging is removed, which would bring the count back to 1.
    require(::stat((root + "live/kept.txt").c_str(), &kept) == 0 && kept.st_size == 4 && kept.st_nlink == 1);
    require(tesmo::DirectoryRemoval::removeTree(root + "staging"));
    return 0;
}
