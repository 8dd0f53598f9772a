/*
 * Vets the storage path, then builds, flushes and swaps in a new version of its folder. The path
 * functions work on text and lstat, while copying, flushing and swapping take folder descriptors
 * that stay the caller's to close. makeLive flushes only the parent, so the staging tree needs
 * syncFolderTree before it goes live. The one piece of shared state is the atomic flag that
 * refuses an exchange.
 */
#include "extensions/UpdateInstallFolders.h"

#include "platform/FileUtils.h"
#include "platform/linux/FolderListing.h"
#include "platform/linux/ScopedDescriptor.h"
#include "platform/linux/StandardDirectories.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmo::extension::UpdateInstallFolders
{

namespace
{

namespace fs = std::filesystem;

constexpr mode_t kFolderMode = 0755;
// The starting folder is depth 0, so 256 levels below it pass and the next fails. Copying holds
// two descriptors open per level, so this bounds descriptors as well as stack.
constexpr int kMaxDepth = 256;

// Used up by the next makeLive that finds a live folder; a first install leaves it set.
std::atomic<bool> s_refuseNextExchange{false};

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Trailing slashes go first because path iteration would yield an empty last component for them.
// Iteration also merges repeated slashes, hence the separate text search for "//".
bool hasOnlyPlainComponents(const std::string& path)
{
    const std::string trimmed = withoutTrailingSlashes(path);
    for (const fs::path& component : fs::path(trimmed).relative_path())
    {
        if (component.empty() || component == "." || component == "..")
            return false;
    }
    return trimmed.find("//") == std::string::npos;
}

// The added slash keeps "/data/app2" from counting as below "/data/app"; a folder is not below
// itself.
bool isBelow(const std::string& path, const std::string& folder)
{
    const std::string root = withoutTrailingSlashes(folder) + "/";
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

// No component after the root is a link (or anything but a folder); missing ones are fine.
bool hasNoLinkBelow(const std::string& root, const std::string& path)
{
    std::string walked = withoutTrailingSlashes(root);
    // Needs a path that starts with the root, as isBelow has established. The root's own
    // components are not checked for links.
    const std::string rest = path.substr(walked.size());
    for (const fs::path& component : fs::path(rest).relative_path())
    {
        walked += '/';
        walked += component.native();
        struct stat info
        {
        };
        // Nothing can exist below a missing component, so the walk ends there with success; any
        // other error refuses the path.
        if (::lstat(walked.c_str(), &info) != 0)
            return errno == ENOENT;
        if (!S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

int openFolderAt(int parent, const std::string& name)
{
    // O_NOFOLLOW makes the open fail if the name has become a link since it was examined.
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool copyLevel(int from, int to, const std::atomic<bool>* cancel, int depth)
{
    if (depth > kMaxDepth)
        return false;
    std::vector<std::string> names;
    if (!readFolderNames(from, names))
        return false;
    for (const std::string& name : names)
    {
        // Checked before each entry; whatever was already linked stays in the target for the
        // caller to deal with.
        if (cancel != nullptr && cancel->load())
            return false;
        struct stat info
        {
        };
        if (::fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISREG(info.st_mode))
        {
            // Both names share one file, so writing to it in place would change the live version
            // too; a changed file has to be replaced under its name. An existing target name
            // fails.
            if (::linkat(from, name.c_str(), to, name.c_str(), 0) != 0)
                return false;
        }
        else if (S_ISDIR(info.st_mode))
        {
            if (::mkdirat(to, name.c_str(), kFolderMode) != 0)
                return false;
            const ScopedDescriptor source(openFolderAt(from, name));
            const ScopedDescriptor target(openFolderAt(to, name));
            if (source.get() < 0 || target.get() < 0 || !copyLevel(source.get(), target.get(), cancel, depth + 1))
                return false;
        }
    }
    return true;
}

bool syncLevel(int folder, int depth)
{
    if (depth > kMaxDepth)
        return false;
    std::vector<std::string> names;
    if (!readFolderNames(folder, names))
        return false;
    for (const std::string& name : names)
    {
        struct stat info
        {
        };
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
            continue;
        const ScopedDescriptor child(openFolderAt(folder, name));
        if (child.get() < 0 || !syncLevel(child.get(), depth + 1))
            return false;
    }
    // Children are flushed before their parent. This covers the folders' entries, not the contents
    // of files.
    return ::fsync(folder) == 0;
}

} // namespace

bool isUsableStorageFolder(const std::string& storagePath)
{
    if (storagePath.empty() || storagePath.front() != '/' || !hasOnlyPlainComponents(storagePath))
        return false;
    const std::string storage = withoutTrailingSlashes(storagePath);
    FileUtils* files = FileUtils::getInstance();
    std::string writable = files != nullptr ? files->getWritablePath() : std::string();
    if (writable.empty())
        return false;
    std::error_code error;
    const std::string canonicalWritable = fs::weakly_canonical(fs::path(writable), error).string();
    std::string root;
    // The writable path may itself contain links, so its resolved spelling is accepted too. The
    // link check then starts after whichever prefix matched.
    if (isBelow(storage, writable))
        root = writable;
    else if (!error && isBelow(storage, canonicalWritable))
        root = canonicalWritable;
    else
        return false;
    for (const std::string& base : {writable, canonicalWritable, StandardDirectories::userData()})
    {
        const std::string preferences = withoutTrailingSlashes(base) + "/.preferences";
        // Overlap is refused both ways: with preferences at "/w/u/.preferences", both "/w/u" and
        // "/w/u/.preferences/x" fail.
        if (storage == preferences || isBelow(storage, preferences) || isBelow(preferences, storage))
            return false;
    }
    return hasNoLinkBelow(root, storage);
}

// "/a/S/" gives "/a/" here and "S" from nameOf; with the slash left on, the name would come out
// empty.
std::string parentOf(const std::string& storagePath)
{
    const std::string storage = withoutTrailingSlashes(storagePath);
    return storage.substr(0, storage.rfind('/') + 1);
}

std::string nameOf(const std::string& storagePath)
{
    const std::string storage = withoutTrailingSlashes(storagePath);
    return storage.substr(storage.rfind('/') + 1);
}

bool makeFolders(const std::string& path)
{
    std::string walked;
    for (const fs::path& component : fs::path(withoutTrailingSlashes(path)).relative_path())
    {
        walked += '/';
        walked += component.native();
        // An existing name passes even if it is a file; a later mkdir or the final lstat then
        // fails. The path must be absolute, since the walk starts at "/".
        if (::mkdir(walked.c_str(), kFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info
    {
    };
    return ::lstat(withoutTrailingSlashes(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool copyAsHardLinks(int from, int to, const std::atomic<bool>* cancel)
{
    return copyLevel(from, to, cancel, 0);
}

bool syncFolderTree(int folder)
{
    return syncLevel(folder, 0);
}

SwapResult makeLive(int parent, const std::string& stagingName, const std::string& liveName, bool refuseExchange)
{
    struct stat info
    {
    };
    const bool liveExists = ::fstatat(parent, liveName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    SwapResult result = SwapResult::Failed;
    if (!liveExists)
    {
        if (::renameat(parent, stagingName.c_str(), parent, liveName.c_str()) == 0)
            result = SwapResult::Moved;
    }
    else if (!S_ISDIR(info.st_mode))
    {
        return SwapResult::Failed;
    }
    else if (s_refuseNextExchange.exchange(false) || refuseExchange)
    {
        return SwapResult::Refused;
    }
    else if (::renameat2(parent, stagingName.c_str(), parent, liveName.c_str(), RENAME_EXCHANGE) == 0)
    {
        result = SwapResult::Swapped;
    }
    else
    {
        return errno == EINVAL ? SwapResult::Refused : SwapResult::Failed;
    }
    // Makes the rename itself durable. The flush's outcome is not reported, because the new
    // version is already live by then.
    if (result != SwapResult::Failed)
        ::fsync(parent);
    return result;
}

void refuseNextExchangeForTesting()
{
    s_refuseNextExchange = true;
}

} // namespace tesmo::extension::UpdateInstallFolders
