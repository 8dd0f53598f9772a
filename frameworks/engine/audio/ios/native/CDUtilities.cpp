/*
 * Resolves relative resource names against one process-wide folder. That folder is either set
 * explicitly or worked out on the first lookup, and is then kept under a mutex. A name that
 * matches no regular file there comes back as given, so a returned path may not exist.
 */
#include "audio/ios/native/CDUtilities.h"

#include "platform/linux/StandardDirectories.h"

#include <filesystem>
#include <mutex>

namespace audio::native
{

namespace
{

struct Bundle
{
    std::mutex mutex;
    std::string resourcePath;
    // Tells a path not yet decided from one set to the empty string, which stays in force and
    // leaves relative names unresolved.
    bool chosen = false;
};

Bundle& bundle()
{
    static Bundle state;
    return state;
}

// The application bundle is the resource root on this platform.
std::string resourceRootFolder()
{
    std::string root = tesmo::StandardDirectories::resourceRoot();
    // Stops at one character so that "/" survives; "/data//" becomes "/data".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

} // namespace

std::string CDUtilities::bundleResourcePath()
{
    Bundle& state = bundle();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.chosen)
    {
        state.resourcePath = resourceRootFolder();
        state.chosen = true;
    }
    return state.resourcePath;
}

void CDUtilities::setBundleResourcePath(const std::string& path)
{
    Bundle& state = bundle();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.resourcePath = path;
    state.chosen = true;
}

std::string CDUtilities::fullPathFromRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    const std::string root = bundleResourcePath();
    if (root.empty())
        return path;
    // The last component is looked up in the bundle folder named by the components before it.
    const std::filesystem::path relative(path);
    const std::filesystem::path candidate =
        std::filesystem::path(root) / relative.parent_path() / relative.filename();
    // With an error_code a failed check counts as false instead of throwing.
    std::error_code error;
    if (relative.has_filename() && std::filesystem::is_regular_file(candidate, error))
        return candidate.string();
    return path;
}

} // namespace audio::native
