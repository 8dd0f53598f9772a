#pragma once

#include <string>

namespace audio::native
{

// Path helpers of the sound engine.
class CDUtilities
{
public:
    // An absolute path unchanged; otherwise the file of that name in the application bundle when it
    // is there, else the path unchanged.
    static std::string fullPathFromRelativePath(const std::string& path);

    // The folder that holds the application bundle's resources; by default the executable's folder.
    static std::string bundleResourcePath();
    static void setBundleResourcePath(const std::string& path);
};

} // namespace audio::native
