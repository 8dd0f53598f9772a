/*
 * Checks where the per-user data and cache folders and the resource root end up under different
 * environment variables. Each case sets the variables, asks for the paths and compares the strings
 * exactly, trailing slash included. HOME has to point at a temporary folder before the first
 * question, because asking also creates folders below it.
 */
#include "platform/linux/StandardDirectories.h"

#include "../FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tesmo
{
namespace
{

using testing::ScopedEnvironment;
using testing::TempFolder;

TEST(StandardDirectories, UserFoldersFollowTheXdgVariablesElseTheHomeFolder)
{
    TempFolder home;
    TempFolder data;
    ScopedEnvironment homeSetting("HOME", home.path().c_str());
    const struct
    {
        const char* dataHome; // null: unset
        std::string expectedData;
        std::string expectedCache;
    } cases[] = {
        {data.path().c_str(), data / "tesmo/", home / ".cache/tesmo/"},
        {nullptr, home / ".local/share/tesmo/", home / ".cache/tesmo/"},
        {"", home / ".local/share/tesmo/", home / ".cache/tesmo/"},
        {"relative/path", home / ".local/share/tesmo/", home / ".cache/tesmo/"},
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment dataSetting("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment cacheSetting("XDG_CACHE_HOME", nullptr);
        EXPECT_EQ(StandardDirectories::userData(), c.expectedData) << (c.dataHome ? c.dataHome : "unset");
        EXPECT_EQ(StandardDirectories::userCache(), c.expectedCache);
        // Nothing in the test creates this folder, so it exists only because userData() made it
        // while answering.
        EXPECT_TRUE(std::filesystem::is_directory(c.expectedData));
        EXPECT_TRUE(std::filesystem::is_directory(c.expectedCache));
    }
}

TEST(StandardDirectories, ResourceRootIsAbsoluteAndEndsInASlash)
{
    TempFolder root;
    // TempFolder's path ends in a slash; cutting it off shows that resourceRoot() adds the one it
    // needs.
    const std::string withoutSlash = root.path().substr(0, root.path().size() - 1);
    {
        ScopedEnvironment setting("TESMO_RESOURCE_ROOT", withoutSlash.c_str());
        EXPECT_EQ(StandardDirectories::resourceRoot(), root.path());
    }
    // The cast gives both elements the type const char*; a bare nullptr beside a string literal
    // would leave the list's element type undeducible.
    for (const char* unset : {static_cast<const char*>(nullptr), ""})
    {
        ScopedEnvironment setting("TESMO_RESOURCE_ROOT", unset);
        EXPECT_EQ(StandardDirectories::resourceRoot(), std::filesystem::current_path().string() + "/");
    }
    ScopedEnvironment relative("TESMO_RESOURCE_ROOT", "res");
    EXPECT_EQ(StandardDirectories::resourceRoot(), (std::filesystem::current_path() / "res").string() + "/");
}

} // namespace
} // namespace tesmo
