/*
 * Runs the file helpers against real files in a temporary folder that each test makes for itself.
 * Created directories are confirmed through std::filesystem, and written content by reading the
 * bytes back. Refusals are checked beside successes, since callers see only a boolean.
 */
#include "platform/linux/FileSystem.h"

#include "../FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tesmo
{
namespace
{

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

TEST(FileSystem, ExistenceCoversFilesAndFolders)
{
    TempFolder folder;
    writeBytes(folder / "f", "x");
    EXPECT_TRUE(FileSystem::exists(folder / "f"));
    EXPECT_TRUE(FileSystem::exists(folder.path()));
    EXPECT_FALSE(FileSystem::exists(folder / "g"));
    EXPECT_FALSE(FileSystem::exists(""));
    EXPECT_TRUE(FileSystem::isDirectory(folder.path()));
    EXPECT_FALSE(FileSystem::isDirectory(folder / "f"));
}

TEST(FileSystem, CreateDirectoriesMakesEveryMissingParent)
{
    TempFolder folder;
    EXPECT_TRUE(FileSystem::createDirectories(folder / "a/b/c/"));
    // Asking again for a tree that already exists counts as success.
    EXPECT_TRUE(FileSystem::createDirectories(folder / "a/b/c/"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
    writeBytes(folder / "file", "x");
    // A regular file stands where a parent directory would have to be.
    EXPECT_FALSE(FileSystem::createDirectories(folder / "file/sub"));
    EXPECT_FALSE(FileSystem::createDirectories(""));
}

TEST(FileSystem, AtomicWriteReplacesTheWholeFile)
{
    TempFolder folder;
    const std::string path = folder / "target";
    writeBytes(path, "a much longer old content");
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, "new", 3));
    EXPECT_EQ(readBytes(path), "new");
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, "", 0));
    EXPECT_EQ(readBytes(path), "");
    EXPECT_FALSE(FileSystem::writeFileAtomically(folder / "missing/target", "x", 1));
    EXPECT_FALSE(FileSystem::writeFileAtomically(folder.path(), "x", 1));
    // One entry, the target itself, is left in the folder, so neither the successful writes nor
    // the refused ones leave a temporary file there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

} // namespace
} // namespace tesmo
