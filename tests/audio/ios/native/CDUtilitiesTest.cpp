/*
 * Checks how relative resource paths resolve against a temporary folder set as the bundle: an
 * existing file gives its full path, while a missing file, a folder, an absolute path or an empty
 * string comes back unchanged.
 */
#include "audio/ios/native/CDUtilities.h"

#include "platform/linux/SoundFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using audio::native::CDUtilities;
using namespace tesmo::test;

TEST(CDUtilities, FindsRelativePathsInTheBundle)
{
    TempFolder bundle;
    std::filesystem::create_directories(bundle.path("sounds"));
    writeBytes(bundle.path("sounds/hit.wav"), Bytes(4));
    writeBytes(bundle.path("top.wav"), Bytes(4));
    // The bundle path is static state shared by the process, so the old value is put back at the
    // end.
    const std::string previous = CDUtilities::bundleResourcePath();
    CDUtilities::setBundleResourcePath(bundle.root());

    const std::pair<std::string, std::string> cases[] = {
        {"sounds/hit.wav", bundle.path("sounds/hit.wav")}, {"top.wav", bundle.path("top.wav")},
        {"sounds/missing.wav", "sounds/missing.wav"},      {"sounds", "sounds"}, // a folder is no resource
        {"/elsewhere/top.wav", "/elsewhere/top.wav"},      {"", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(CDUtilities::fullPathFromRelativePath(path), expected) << path;
    CDUtilities::setBundleResourcePath(previous);
}

} // namespace
