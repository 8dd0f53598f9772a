/*
 * Tests FileUtilsApple on temporary folders: existence checks, path joining, per-user folders and
 * property lists. The fixture's file object is used through its public interface and, for two
 * lower-level lookups, through a small caller that applies member pointers to it. Lookup tests
 * first place files under the resource root with writeResource, then ask for them by relative or
 * absolute path. Written property lists are read back and compared as Value objects, which covers
 * nested lists and maps in one comparison.
 */
#include "platform/ios/FileUtilsApple.h"

#include "../FileFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tesmo
{
namespace
{

using testing::FileUtilsTestBase;
using testing::readBytes;

// Opens the platform hooks that only the resolution code calls. The instance is no object of this
// class, so it is never cast to it: pointers to the hooks, taken here, apply to any FileUtilsApple.
class PlatformHooks : public FileUtilsApple
{
public:
    class Caller
    {
    public:
        explicit Caller(FileUtilsApple& files) : _files(files) {}
        bool isFileExistInternal(const std::string& path) const
        {
            // Naming the hook through PlatformHooks satisfies the access check, while the
            // pointer's type still belongs to the base class that declares the hook. That is why
            // it applies to a plain FileUtilsApple. If PlatformHooks declared a function of this
            // name itself, the pointer would need a PlatformHooks object and this would not
            // compile.
            return (_files.*(&PlatformHooks::isFileExistInternal))(path);
        }
        std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename)
        {
            return (_files.*(&PlatformHooks::getFullPathForDirectoryAndFilename))(directory, filename);
        }

    private:
        // Not owned: a Caller must not outlive the file object it was made for.
        FileUtilsApple& _files;
    };
};

class FileUtilsAppleTest : public FileUtilsTestBase
{
protected:
    // The downcast is unchecked, so it relies on the fixture having put a FileUtilsApple behind
    // _files.
    PlatformHooks::Caller platform() { return PlatformHooks::Caller(static_cast<FileUtilsApple&>(*_files)); }
};

TEST_F(FileUtilsAppleTest, ExistenceTestLooksUnderTheResourceRootForRelativePaths)
{
    writeResource("top.png", "x");
    writeResource("fonts/a.ttf", "x");
    // Folders count as existing, with or without a trailing slash. A bare "a.ttf" is not found,
    // because the file lies in fonts and subfolders are not searched. The empty path does not
    // stand for the root itself.
    const struct
    {
        std::string path;
        bool exists;
    } cases[] = {
        {"top.png", true},         {"fonts/a.ttf", true},    {"fonts", true},
        {"a.ttf", false},          {"fonts/top.png", false}, {"", false},
        {_root / "top.png", true}, {_root / "fonts/", true}, {_root / "nothing", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform().isFileExistInternal(c.path), c.exists) << c.path;
}

TEST_F(FileUtilsAppleTest, DirectoryAndNameJoinToAnExistingFullPath)
{
    writeResource("fonts/a.ttf", "x");
    EXPECT_EQ(platform().getFullPathForDirectoryAndFilename(_root / "fonts/", "a.ttf"),
              _root / "fonts/a.ttf");
    // The missing slash is supplied in the join; plain concatenation would give "fontsa.ttf".
    EXPECT_EQ(platform().getFullPathForDirectoryAndFilename(_root / "fonts", "a.ttf"), _root / "fonts/a.ttf");
    EXPECT_EQ(platform().getFullPathForDirectoryAndFilename("fonts/", "a.ttf"), _root / "fonts/a.ttf");
    // With an empty directory the name is resolved from the resource root, and a folder is as good
    // a result as a file.
    EXPECT_EQ(platform().getFullPathForDirectoryAndFilename("", "fonts"), _root / "fonts");
    // A target that does not exist gives an empty string instead of the joined path, so callers
    // can test the result for emptiness.
    EXPECT_EQ(platform().getFullPathForDirectoryAndFilename(_root / "fonts/", "b.ttf"), "");
    EXPECT_EQ(platform().getFullPathForDirectoryAndFilename("fonts/", "b.ttf"), "");
}

TEST_F(FileUtilsAppleTest, WritableAndCachesPathsAreCreatedPerUserFolders)
{
    testing::TempFolder data;
    testing::TempFolder cache;
    // Declared after the folders they name, the settings are destroyed before them.
    testing::ScopedEnvironment dataSetting("XDG_DATA_HOME", data.path().c_str());
    testing::ScopedEnvironment cacheSetting("XDG_CACHE_HOME", cache.path().c_str());
    EXPECT_EQ(_files->getWritablePath(), data / "tesmo/");
    EXPECT_EQ(_files->getCachesPath(), cache / "tesmo/");
    // Nothing here creates the tesmo folders, so finding them shows that the two getters did.
    EXPECT_TRUE(std::filesystem::is_directory(data / "tesmo"));
    EXPECT_TRUE(std::filesystem::is_directory(cache / "tesmo"));
}

// Booleans and floats do not come back as they went: both become what an XML property list holds.
TEST_F(FileUtilsAppleTest, PropertyListsRoundTripThroughWriteToFile)
{
    // 0.5 is exact in both float and double, so reading it back as a double cannot change the
    // number.
    const ValueMap written{
        {"flag", Value(true)},
        {"count", Value(3)},
        {"half", Value(0.5f)},
        {"precise", Value(0.1)},
        {"name", Value("sheet.png")},
        {"frames", Value(ValueVector{Value("a"), Value(ValueMap{{"x", Value(1)}})})},
        {"byte", Value(static_cast<unsigned char>(1))},
    };
    // The file name is appended directly, which relies on the writable path ending in a slash.
    const std::string path = _files->getWritablePath() + "round.plist";
    ASSERT_TRUE(_files->writeToFile(written, path));

    const ValueMap read = _files->getValueMapFromFile(path);
    // The byte entry is absent: a value of that type is left out of the file without making the
    // write fail.
    const ValueMap expected{
        {"flag", Value(1)},
        {"count", Value(3)},
        {"half", Value(0.5)},
        {"precise", Value(0.1)},
        {"name", Value("sheet.png")},
        {"frames", Value(ValueVector{Value("a"), Value(ValueMap{{"x", Value(1)}})})},
    };
    EXPECT_EQ(Value(read), Value(expected));
    EXPECT_TRUE(read.at("flag").asBool());

    // Written back, the boolean read as 1 stays the integer 1.
    ASSERT_TRUE(_files->writeToFile(read, path));
    EXPECT_NE(readBytes(path).find("<integer>1</integer>"), std::string::npos);
    EXPECT_EQ(readBytes(path).find("<true/>"), std::string::npos);
}

TEST_F(FileUtilsAppleTest, PropertyListsAreFoundAlongTheSearchPaths)
{
    writeResource("conf/list.plist",
                  "<plist><array><integer>1</integer><string>two</string></array></plist>");
    writeResource("conf/map.plist", "<plist><dict><key>k</key><real>2.5</real></dict></plist>");
    _files->setSearchPaths({"conf/"});
    EXPECT_EQ(Value(_files->getValueVectorFromFile("list.plist")),
              Value(ValueVector{Value(1), Value("two")}));
    EXPECT_EQ(Value(_files->getValueMapFromFile("map.plist")), Value(ValueMap{{"k", Value(2.5)}}));
    // Each reader wants its own kind at the top.
    EXPECT_TRUE(_files->getValueMapFromFile("list.plist").empty());
    // A wrong top-level kind, a missing file and an empty name all give an empty container, so a
    // caller cannot tell them apart from an empty list.
    EXPECT_TRUE(_files->getValueVectorFromFile("map.plist").empty());
    EXPECT_TRUE(_files->getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(_files->getValueVectorFromFile("").empty());
}

TEST_F(FileUtilsAppleTest, WriteToFileReportsFailureAndLeavesNoTemporaryFiles)
{
    const ValueMap written{{"a", Value(1)}};
    // The parent folder is not created on demand.
    EXPECT_FALSE(_files->writeToFile(written, _root / "missing-folder/a.plist"));
    EXPECT_FALSE(_files->writeToFile(written, ""));
    EXPECT_FALSE(_files->writeToFile(written, _root.path()));
    // An ordinary file cannot be created in /proc, even by root, so this case also holds in a
    // privileged run.
    EXPECT_FALSE(_files->writeToFile(written, "/proc/tesmo-cannot-write-here.plist"));

    writeResource("keep.plist", "old");
    ASSERT_TRUE(_files->writeToFile(written, _root / "keep.plist"));
    int entries = 0;
    // The count comes after the failed writes as well, so a temporary file left in the root by one
    // of them would show up here too.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(_root.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file was renamed over the target";
    EXPECT_EQ(Value(_files->getValueMapFromFile(_root / "keep.plist")), Value(written));
}

TEST_F(FileUtilsAppleTest, WriteToFileIntoAReadOnlyFolderFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    const std::string folder = _root / "locked";
    std::filesystem::create_directories(folder);
    // Without the write bit the folder can still be listed and entered, but no file can be created
    // in it.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // An EXPECT, not an ASSERT, so that the permissions below are restored even when the check
    // fails.
    EXPECT_FALSE(_files->writeToFile({{"a", Value(1)}}, folder + "/a.plist"));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

} // namespace
} // namespace tesmo
