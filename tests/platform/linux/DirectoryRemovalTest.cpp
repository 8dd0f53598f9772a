/*
 * Checks recursive removal on trees built in a temporary folder. Links are deleted as entries and
 * not followed, so each link test also reads a file behind the link to see that it survived. The
 * return value is checked along with what is left on disk.
 */
#include "platform/linux/DirectoryRemoval.h"

#include "platform/FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;
using tesmo::DirectoryRemoval::removeTree;
using tesmo::testing::readBytes;
using tesmo::testing::TempFolder;
using tesmo::testing::writeBytes;

bool nothingAt(const std::string& path)
{
    // symlink_status looks at the link itself. A plain exists() follows it and would report a
    // left-over dangling link as nothing there.
    return !fs::exists(fs::symlink_status(path));
}

TEST(DirectoryRemoval, RemovesATreeButNothingLinksPointTo)
{
    TempFolder root;
    const std::string tree = root / "tree";
    writeBytes(tree + "/a/b/c/d.txt", "d");
    writeBytes(tree + "/e.txt", "e");
    writeBytes(root / "outside/kept.txt", "k");
    // Links to a folder, a file and nothing at all; following the first would delete kept.txt.
    fs::create_directory_symlink(root / "outside", tree + "/a/dir-link");
    fs::create_symlink(root / "outside/kept.txt", tree + "/a/b/file-link");
    fs::create_symlink(root / "nowhere", tree + "/dangling");

    EXPECT_TRUE(removeTree(tree));
    EXPECT_TRUE(nothingAt(tree));
    EXPECT_EQ(readBytes(root / "outside/kept.txt"), "k");
}

TEST(DirectoryRemoval, RemovesALinkOrAFileItself)
{
    TempFolder root;
    writeBytes(root / "target/file.txt", "f");
    fs::create_directory_symlink(root / "target", root / "link");
    EXPECT_TRUE(removeTree(root / "link"));
    EXPECT_TRUE(nothingAt(root / "link"));
    EXPECT_EQ(readBytes(root / "target/file.txt"), "f");

    EXPECT_TRUE(removeTree(root / "target/file.txt"));
    EXPECT_TRUE(nothingAt(root / "target/file.txt"));
}

TEST(DirectoryRemoval, NothingThereIsNoError)
{
    TempFolder root;
    EXPECT_TRUE(removeTree(root / "missing"));
    // An empty path is refused, unlike a path where nothing exists.
    EXPECT_FALSE(removeTree(""));
}

TEST(DirectoryRemoval, StopsAtADepthLimit)
{
    TempFolder root;
    std::string deep = root / "deep";
    // 300 nested folders go past the limit; removal then reports failure and the top folder is
    // still there.
    for (int level = 0; level < 300; ++level)
        deep += "/d";
    fs::create_directories(deep);
    EXPECT_FALSE(removeTree(root / "deep"));
    EXPECT_TRUE(fs::exists(root / "deep"));
}

} // namespace
