/*
 * Checks which zip entry names the unpacker accepts and what it does to a folder when it unpacks a
 * package. The name check is static and called directly. The other tests use a fixture that makes
 * a temporary root with a staging folder inside, writes the package beside that folder and hands
 * the unpacker the folder's descriptor. Messages gather in one log string, which has to be cleared
 * between checks that read it.
 */
#include "extensions/AssetsManagerFixtures.h"

#include "extensions/UpdatePackageUnpacker.h"

#include <fcntl.h>
#include <unistd.h>

namespace tesmo::test::hotupdate
{
namespace
{

using extension::UpdatePackageUnpacker;
namespace fs = std::filesystem;

// Dots matter only when they are a whole path part, so "a..b" passes and "a/.." does not. One
// trailing slash is allowed, an empty part is not, and the longest accepted name is 511
// characters.
TEST(UpdatePackageUnpackerTest, EntryNamesThatCouldLeaveTheFolderAreRefused)
{
    const struct
    {
        std::string name;
        bool accepted;
    } cases[] = {
        {"a.txt", true},
        {"a/b/c.png", true},
        {"a/b/", true},
        {".hidden", true},
        {"a..b", true},
        {std::string(511, 'n'), true},
        {"", false},
        {"/abs", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/./b", false},
        {"./a", false},
        {"a/..", false},
        {"a\\..\\x", false},
        {"C:x", false},
        {"a//b", false},
        {"a/b//", false},
        {"/", false},
        {std::string("a\0b", 3), false},
        {std::string(512, 'n'), false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(UpdatePackageUnpacker::isAcceptableEntryName(entry.name), entry.accepted) << entry.name;
}

class UpdatePackageUnpackerFolderTest : public ::testing::Test
{
protected:
    UpdatePackageUnpackerFolderTest()
    {
        std::string pattern = (fs::temp_directory_path() / "tesmo-unpack-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so the pattern must be a
        // modifiable string.
        _root = ::mkdtemp(pattern.data());
        fs::create_directories(_root / "staging");
        _staging = ::open((_root / "staging").c_str(), O_RDONLY | O_DIRECTORY);
    }
    ~UpdatePackageUnpackerFolderTest() override
    {
        ::close(_staging);
        fs::remove_all(_root);
    }

    bool unpack(const std::string& package, UpdatePackageUnpacker::Limits limits = {})
    {
        const std::string path = (_root / "package.zip").string();
        // The stream is a temporary that closes at the end of this statement, so the package is
        // fully written before the unpacker opens it.
        std::ofstream(path, std::ios::binary) << package;
        UpdatePackageUnpacker unpacker([this](const std::string& text) { _log += text + "\n"; }, limits);
        return unpacker.unpack(path, _staging, "S/");
    }

    fs::path _root;
    int _staging = -1;
    std::string _log;
};

TEST_F(UpdatePackageUnpackerFolderTest, FilesReplaceWhatTheyShareAnInodeWith)
{
    std::ofstream(_root / "live.txt") << "live";
    // Both names now share one inode. Writing into the existing staging file would change live.txt
    // as well, so the unpacker has to put a new file under the name.
    fs::create_hard_link(_root / "live.txt", _root / "staging" / "shared.txt");
    ASSERT_TRUE(unpack(makePackage({{"shared.txt", "new"}, {"sub/one.txt", "1"}})));
    EXPECT_EQ(readWhole(_root / "live.txt"), "live");
    EXPECT_EQ(readWhole(_root / "staging" / "shared.txt"), "new");
    EXPECT_EQ(readWhole(_root / "staging" / "sub" / "one.txt"), "1");
    EXPECT_NE(_log.find("create directory S/sub\n"), std::string::npos) << _log;
}

TEST_F(UpdatePackageUnpackerFolderTest, RefusalsAndCapsAreLoggedAsTheUpdaterLogsThem)
{
    EXPECT_FALSE(unpack(makePackage({{"../x", "escaped"}})));
    EXPECT_NE(_log.find("can not open destination file S/../x"), std::string::npos) << _log;
    EXPECT_FALSE(fs::exists(_root / "x"));

    _log.clear();
    EXPECT_FALSE(unpack(makePackage({{"crc.txt", "content", true}})));
    EXPECT_NE(_log.find("can not read zip file crc.txt, error code is"), std::string::npos) << _log;

    _log.clear();
    EXPECT_FALSE(unpack("not a zip at all"));
    EXPECT_NE(_log.find("can not open downloaded zip file "), std::string::npos) << _log;

    // A file where a folder must go fails rather than writing elsewhere.
    std::ofstream(_root / "staging" / "blocker") << "file";
    EXPECT_FALSE(unpack(makePackage({{"blocker/inner.txt", "x"}})));

    // The first limit caps the total bytes and the second the number of entries. Two files of 4
    // bytes exceed 7, three entries exceed 2, and 8 bytes in 2 entries just fit {8, 2}.
    EXPECT_FALSE(unpack(makePackage({{"a", "1234"}, {"b", "1234"}}), {7, 10}));
    EXPECT_FALSE(unpack(makePackage({{"a", "1"}, {"b", "1"}, {"c", "1"}}), {100, 2}));
    EXPECT_TRUE(unpack(makePackage({{"a", "1234"}, {"b", "1234"}}), {8, 2}));
}

} // namespace
} // namespace tesmo::test::hotupdate
