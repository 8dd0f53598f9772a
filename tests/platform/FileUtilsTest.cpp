/*
 * Checks how FileUtils turns names into paths, reads whole files and zip entries, and behaves as
 * one shared object. The fixture sets the resource root to a temporary folder and makes a new
 * instance for each test, so no cache or search path carries over. A typical test writes files
 * under the root, sets search paths, resolution directories or renames, and compares the path or
 * bytes that come back. Several tests remove a file after resolving it: an answer that still names
 * it must have come from the cache, so the order of resolving and removing matters.
 */
#include "platform/FileUtils.h"

#include "FileFixtures.h"
#include "platform/DecodedImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tesmo
{
namespace
{

using testing::FileUtilsTestBase;
using testing::readBytes;
using testing::writeBytes;
using testing::writeZip;
using testing::ZipEntry;

using Buffer = MallocBytes;

// Takes the length from size and not from a terminator, so bytes after a zero are kept and
// compared. The size must not be negative: the cast would turn -1 into a huge length.
std::string textOf(const unsigned char* bytes, int32_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

// std::filesystem::remove returns false when there was nothing to remove, so a wrong name fails
// here. The fatal assertion leaves just this helper; the calling test goes on.
void removeFile(const std::string& path)
{
    ASSERT_TRUE(std::filesystem::remove(path)) << path;
}

class FileUtilsTest : public FileUtilsTestBase
{
};

// ---- resolution ----

TEST_F(FileUtilsTest, StartsWithTheResourceRootAndTheEmptyResolution)
{
    EXPECT_EQ(_files->getSearchPaths(), std::vector<std::string>{_root.path()});
    EXPECT_EQ(_files->getSearchResolutionsOrder(), std::vector<std::string>{""});
}

TEST_F(FileUtilsTest, EmptyAndAbsoluteNamesComeBackUnchanged)
{
    EXPECT_EQ(_files->fullPathForFilename(""), "");
    EXPECT_EQ(_files->fullPathForFilename("/var/x.png"), "/var/x.png");
    EXPECT_FALSE(_files->isFileExist(""));
}

TEST_F(FileUtilsTest, EarlierSearchPathWinsAndTheAnswerIsCachedUntilPurged)
{
    writeResource("dl/a.png", "new");
    writeResource("a.png", "old");
    // Given dl/ alone, the setter puts the resource root behind it, so a.png is looked for in dl/
    // first and then in the root itself.
    _files->setSearchPaths({"dl/"});
    ASSERT_EQ(_files->getSearchPaths(), (std::vector<std::string>{_root / "dl/", _root.path()}));

    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root / "dl/a.png");
    // The winning file goes while its answer is cached. A fresh look at the disk would fall
    // through to the root's a.png, so the old path below can only come from the cache.
    removeFile(_root / "dl/a.png");
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root / "dl/a.png");
    EXPECT_TRUE(_files->isFileExist("a.png"));

    _files->purgeCachedEntries();
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root / "a.png");
}

TEST_F(FileUtilsTest, NormalPathDropsDotsAndEmptySegmentsAndFoldsClimbs)
{
    // The folding works on the text, one segment at a time: ".." takes away the segment before it,
    // or is kept when a relative path has none left. In "a/../../b/../../c" the first climb
    // removes a, the second stays, the third removes b and the fourth stays, which gives
    // "../../c". An absolute path cannot climb above "/", so "/r/../../x" becomes "/x". Names such
    // as "..." and "..x" are ordinary segments.
    const struct
    {
        const char* path;
        const char* normal;
    } cases[] = {
        {"", ""},
        {"a.png", "a.png"},
        {"./a.png", "a.png"},
        {".//a.png", "a.png"},
        {"d/../a.png", "a.png"},
        {"d/./../a.png", "a.png"},
        {"././/./d/e/../../a.png", "a.png"},
        {"d//e/./f.png", "d/e/f.png"},
        {"d/e/", "d/e"},
        {"d/e/.", "d/e"},
        {".", "."},
        {"./", "."},
        {"d/..", "."},
        {"..", ".."},
        {"../a.png", "../a.png"},
        {"a/../..", ".."},
        {"a/../../b/../../c", "../../c"},
        {"../d/../../a", "../../a"},
        {"/", "/"},
        {"//", "/"},
        {"/..", "/"},
        {"/../a", "/a"},
        {"/r/./s//t/../a.png", "/r/s/a.png"},
        {"/r/s/", "/r/s"},
        {"/r/../../x", "/x"},
        {"...", "..."},
        {"a/.../b", "a/.../b"},
        {".hidden/..x", ".hidden/..x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtils::normalPath(c.path), c.normal) << "\"" << c.path << "\"";
}

TEST_F(FileUtilsTest, EverySpellingOfAFileResolvesToOnePathCachedOnce)
{
    writeResource("a.png", "x");
    // Makes the folder d exist, so the spellings through d/.. are real paths on disk too. The
    // missing/ case further down covers a folder that does not exist.
    writeResource("d/keep", "");
    const std::string expected = _root / "a.png";
    const char* const spellings[] = {"a.png", "./a.png", ".//a.png", "d/../a.png", "d/./../a.png", "d//.././a.png"};
    for (const char* spelling : spellings)
    {
        EXPECT_EQ(_files->fullPathForFilename(spelling), expected) << spelling;
        EXPECT_TRUE(_files->isFileExist(spelling)) << spelling;
    }
    EXPECT_EQ(_files->getFullPathCache().size(), 1u) << "one entry, under the normal form";
    // An absolute spelling comes back in its normal form; a name climbing out of a missing folder
    // folds as written, without asking the disk.
    EXPECT_EQ(_files->fullPathForFilename(_root.path() + "./d/..//a.png"), expected);
    EXPECT_EQ(_files->fullPathForFilename("missing/../a.png"), expected);
    // A search path spelled with dots gives the same normal form.
    _files->setSearchPaths({"d/../"});
    EXPECT_EQ(_files->fullPathForFilename("./a.png"), expected);
}

TEST_F(FileUtilsTest, MissingNameReturnsItselfAndIsNotCached)
{
    EXPECT_EQ(_files->fullPathForFilename("late.png"), "late.png");
    EXPECT_FALSE(_files->isFileExist("late.png"));
    // The file appears only after two failed lookups. Had either of them been remembered, the next
    // call would still return the bare name.
    writeResource("late.png", "x");
    EXPECT_EQ(_files->fullPathForFilename("late.png"), _root / "late.png");
}

TEST_F(FileUtilsTest, LookupDictionaryRenamesAndCachesUnderTheRequestedName)
{
    writeResource("b.pvr", "x");
    // The replacement is a plain name and goes through the search paths in its turn, which is why
    // the expected answer has the root in front of b.pvr.
    _files->setFilenameLookupDictionary({{"a.png", Value("b.pvr")}});
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root / "b.pvr");

    removeFile(_root / "b.pvr");
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root / "b.pvr") << "cached under a.png";
    EXPECT_EQ(_files->fullPathForFilename("b.pvr"), "b.pvr") << "nothing cached under b.pvr";
}

// Every search path is tried with each resolution directory before the next search path; the
// resolution directory goes between the name's own folder and its base name.
TEST_F(FileUtilsTest, ResolutionDirectoriesAreTriedInsideEachSearchPath)
{
    // With the search paths s/ and the root, images/a.png is tried as s/images/hd/a.png,
    // s/images/a.png, images/hd/a.png and images/a.png, in that order. Each of the first four
    // cases lacks the winner of the one before, so the next candidate has to win. In the last case
    // hd/ stands in front of images/, a place that is not tried.
    const struct
    {
        std::vector<std::string> files;
        const char* expected; // null: found nowhere
    } cases[] = {
        {{"images/hd/a.png", "images/a.png", "s/images/hd/a.png", "s/images/a.png"}, "s/images/hd/a.png"},
        {{"images/hd/a.png", "images/a.png", "s/images/a.png"}, "s/images/a.png"},
        {{"images/hd/a.png", "images/a.png"}, "images/hd/a.png"},
        {{"images/a.png"}, "images/a.png"},
        {{"hd/images/a.png", "s/hd/images/a.png"}, nullptr},
    };
    for (const auto& c : cases)
    {
        testing::TempFolder root;
        // The variable has to be set before getInstance makes the new instance below. This object
        // is declared after root, so it is destroyed first and the old value is back before the
        // folder is removed.
        testing::ScopedEnvironment setting("TESMO_RESOURCE_ROOT", root.path().c_str());
        FileUtils::destroyInstance();
        // The pointer from SetUp is dead after destroyInstance, so the member must be replaced
        // before its next use.
        _files = FileUtils::getInstance();
        for (const std::string& file : c.files)
            writeBytes(root / file, "x");
        _files->setSearchPaths({"s/", ""});
        _files->setSearchResolutionsOrder({"hd"});
        EXPECT_EQ(_files->fullPathForFilename("images/a.png"),
                  c.expected ? root / c.expected : "images/a.png")
            << c.files.size() << " files";
    }
}

TEST_F(FileUtilsTest, SearchPathsAreRootedAndEndInASlash)
{
    const std::string root = _root.path();
    // A relative path gets the root in front, an absolute one is kept, and a missing final slash
    // is added. The root goes to the end unless the list has it already: {"/abs", "rel/"} grows to
    // three entries, while {root} stays at one.
    const struct
    {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    } cases[] = {
        {{"x"}, {root + "x/", root}},
        {{"", "y/"}, {root, root + "y/"}},
        {{"/abs", "rel/"}, {"/abs/", root + "rel/", root}},
        {{root}, {root}},
        {{}, {root}},
    };
    for (const auto& c : cases)
    {
        _files->setSearchPaths(c.given);
        EXPECT_EQ(_files->getSearchPaths(), c.expected);
    }
    _files->setSearchPaths({});
    // Adding puts the path behind the root and does not look for duplicates, so the second call
    // leaves extra/ in the list twice.
    _files->addSearchPath("extra");
    _files->addSearchPath("extra");
    EXPECT_EQ(_files->getSearchPaths(), (std::vector<std::string>{root, root + "extra/", root + "extra/"}));
}

TEST_F(FileUtilsTest, ResolutionDirectoriesEndInASlashWithTheEmptyOneLastUnlessGiven)
{
    const struct
    {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    } cases[] = {
        {{"hd"}, {"hd/", ""}},
        {{"", "hd"}, {"", "hd/"}},
        {{"a/", "b"}, {"a/", "b/", ""}},
        {{}, {""}},
    };
    for (const auto& c : cases)
    {
        _files->setSearchResolutionsOrder(c.given);
        EXPECT_EQ(_files->getSearchResolutionsOrder(), c.expected);
    }
    // The last case left just the empty entry. Adding appends behind it, whereas the setter would
    // have put the empty entry after sd/.
    _files->addSearchResolutionsOrder("sd");
    EXPECT_EQ(_files->getSearchResolutionsOrder(), (std::vector<std::string>{"", "sd/"}));
}

// Setters that change what a name resolves to empty the cache; the two appenders keep it.
TEST_F(FileUtilsTest, CacheIsEmptiedByTheSettersButKeptByTheAppenders)
{
    writeResource("a.png", "x");
    writeResource("hd/a.png", "x");
    const struct
    {
        const char* change;
        // Lambdas without captures convert to a plain function pointer, so each change gets the
        // instance as its argument.
        void (*apply)(FileUtils*);
        bool keepsCache;
    } cases[] = {
        {"setSearchPaths", [](FileUtils* f) { f->setSearchPaths({""}); }, false},
        {"setSearchResolutionsOrder", [](FileUtils* f) { f->setSearchResolutionsOrder({""}); }, false},
        {"setFilenameLookupDictionary", [](FileUtils* f) { f->setFilenameLookupDictionary({}); }, false},
        {"purgeCachedEntries", [](FileUtils* f) { f->purgeCachedEntries(); }, false},
        {"addSearchPath", [](FileUtils* f) { f->addSearchPath("other"); }, true},
        // hd/ would now win for an uncached name, but the cached answer stays.
        {"addSearchResolutionsOrder", [](FileUtils* f) { f->addSearchResolutionsOrder("hd"); }, true},
    };
    for (const auto& c : cases)
    {
        // These two calls undo what the case before added and empty the cache, so every round
        // starts from the same state.
        _files->setSearchPaths({""});
        _files->setSearchResolutionsOrder({""});
        writeResource("probe.png", "x");
        ASSERT_EQ(_files->fullPathForFilename("probe.png"), _root / "probe.png");
        // With the probe gone from the disk, only a cached answer can still give its full path.
        // The bare name below therefore means that the change emptied the cache.
        removeFile(_root / "probe.png");
        c.apply(_files);
        EXPECT_EQ(_files->fullPathForFilename("probe.png"), c.keepsCache ? _root / "probe.png" : "probe.png")
            << c.change;
    }
    _files->purgeCachedEntries();
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _root / "a.png") << "the empty directory comes first";
}

TEST_F(FileUtilsTest, IsFileExistTestsAbsolutePathsDirectlyAndCachesFoundNames)
{
    writeResource("fonts/a.ttf", "x");
    EXPECT_TRUE(_files->isFileExist(_root / "fonts/a.ttf"));
    // A folder counts as existing too when it is asked for by its absolute path.
    EXPECT_TRUE(_files->isFileExist(_root / "fonts"));
    EXPECT_FALSE(_files->isFileExist(_root / "fonts/b.ttf"));
    EXPECT_TRUE(_files->isFileExist("fonts/a.ttf"));
    removeFile(_root / "fonts/a.ttf");
    EXPECT_TRUE(_files->isFileExist("fonts/a.ttf")) << "answered from the cache";
    EXPECT_EQ(_files->fullPathForFilename("fonts/a.ttf"), _root / "fonts/a.ttf");
}

TEST_F(FileUtilsTest, FullPathFromRelativeFileTakesTheFolderOfTheRelativeFile)
{
    // None of these files is written, so the answers are joined from text: everything up to the
    // last slash of relativeTo, then the name after any rename. For old.png beside sheets/a.plist
    // that is "sheets/" and "new.png"; a.plist has no slash and adds nothing.
    _files->setFilenameLookupDictionary({{"old.png", Value("new.png")}});
    const struct
    {
        const char* name;
        const char* relativeTo;
        const char* expected;
    } cases[] = {
        {"b.png", "/res/sheets/a.plist", "/res/sheets/b.png"},
        {"b.png", "a.plist", "b.png"},
        {"b.png", "sheets/", "sheets/b.png"},
        {"old.png", "sheets/a.plist", "sheets/new.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_files->fullPathFromRelativeFile(c.name, c.relativeTo), c.expected)
            << c.name << " " << c.relativeTo;
}

TEST_F(FileUtilsTest, AbsolutePathsStartWithASlash)
{
    EXPECT_TRUE(_files->isAbsolutePath("/a"));
    EXPECT_FALSE(_files->isAbsolutePath("a/b"));
    EXPECT_FALSE(_files->isAbsolutePath(""));
}

// ---- the lookup dictionary file ----

std::string lookupFile(const std::string& metadata, const std::string& filenames)
{
    // Either part may be empty, which leaves its key out of the dictionary altogether. Both are
    // pasted in as they are, so a caller must pass well-formed XML.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + metadata +
           filenames + "</dict></plist>\n";
}

TEST_F(FileUtilsTest, LookupDictionaryFileIsInstalledOnlyForVersionOne)
{
    const std::string renames = "<key>filenames</key><dict><key>a.png</key><string>b.png</string></dict>";
    const struct
    {
        const char* label;
        std::string contents;
        bool installs;
    } cases[] = {
        {"version 1",
         lookupFile("<key>metadata</key><dict><key>version</key><integer>1</integer></dict>", renames), true},
        {"version 2",
         lookupFile("<key>metadata</key><dict><key>version</key><integer>2</integer></dict>", renames),
         false},
        {"no version", lookupFile("<key>metadata</key><dict/>", renames), false},
        {"no metadata", lookupFile("", renames), false},
        {"metadata not a dictionary", lookupFile("<key>metadata</key><integer>1</integer>", renames), false},
        {"not a property list", "version 1", false},
    };
    writeResource("b.png", "x");
    writeResource("before.png", "x");
    for (const auto& c : cases)
    {
        // Puts a known rename in force before each load, so a refused file shows as before.png
        // still being the answer. The setter also empties the cache, without which the a.png of
        // the last round would be returned again.
        _files->setFilenameLookupDictionary({{"a.png", Value("before.png")}});
        writeResource("lookup.plist", c.contents);
        _files->loadFilenameLookupDictionaryFromFile("lookup.plist");
        EXPECT_EQ(_files->fullPathForFilename("a.png"), _root / (c.installs ? "b.png" : "before.png"))
            << c.label;
    }
}

TEST_F(FileUtilsTest, LookupDictionaryFileWithoutFilenamesInstallsAnEmptyOne)
{
    _files->setFilenameLookupDictionary({{"a.png", Value("before.png")}});
    writeResource("lookup.plist",
                  lookupFile("<key>metadata</key><dict><key>version</key><integer>1</integer></dict>", ""));
    _files->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(_files->fullPathForFilename("a.png"), "a.png");
}

// ---- reading whole files ----

TEST_F(FileUtilsTest, StringStopsAtAZeroByteWhileDataKeepsEveryByte)
{
    // The length is passed because a string built from the literal alone would end at the zero
    // byte, after two characters.
    writeResource("zero.bin", std::string("ab\0cd", 5));
    const Data data = _files->getDataFromFile("zero.bin");
    EXPECT_EQ(textOf(data.getBytes(), data.getSize()), std::string("ab\0cd", 5));
    EXPECT_EQ(_files->getStringFromFile("zero.bin"), "ab");

    writeResource("text.txt", "line one\nline two\n");
    EXPECT_EQ(_files->getStringFromFile("text.txt"), "line one\nline two\n");
    const Data text = _files->getDataFromFile(_root / "text.txt");
    // Two lines of eight characters and a newline each make 18, so no terminator is counted in the
    // size.
    EXPECT_EQ(text.getSize(), 18);
}

TEST_F(FileUtilsTest, UnreadableFilesGiveTheNullDataAndAnEmptyString)
{
    // For these two calls an empty file is the same as an unreadable one. getFileData does tell
    // them apart, as its own test shows.
    writeResource("empty.txt", "");
    std::filesystem::create_directories(_root / "folder");
    for (const char* name : {"", "empty.txt", "missing.txt", "folder", "/no/such/file"})
    {
        EXPECT_TRUE(_files->getDataFromFile(name).isNull()) << name;
        EXPECT_EQ(_files->getDataFromFile(name).getBytes(), nullptr) << name;
        EXPECT_EQ(_files->getStringFromFile(name), "") << name;
    }
}

// A pipe cannot be measured by seeking; the read fails instead of trusting a size of -1.
TEST_F(FileUtilsTest, FileWhoseSizeCannotBeTakenFailsToRead)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "abc", 3), 3);
    // Opening this path opens the pipe a second time for reading, which would wait if no writer
    // were left. Both ends therefore stay open until the checks are done.
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_TRUE(_files->getDataFromFile(path).isNull());
    // Starts at a value that no result has, so the 0 checked below proves that the call sets the
    // size on failure as well.
    int32_t size = -1;
    Buffer buffer(_files->getFileData(path, "rb", &size));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(FileUtilsTest, GetFileDataReadsWithReadingModesOnly)
{
    writeResource("f.bin", "hello");
    int32_t size = -1;
    Buffer buffer(_files->getFileData("f.bin", "rb", &size));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(textOf(buffer.get(), size), "hello");

    // Opening with "w" or "w+" would already empty the file, so the mode has to be refused before
    // the file is opened. The contents are read back after the loop to prove it.
    for (const char* mode : {"w", "a", "w+", ""})
    {
        size = -1;
        EXPECT_EQ(Buffer(_files->getFileData("f.bin", mode, &size)), nullptr) << mode;
        EXPECT_EQ(size, 0) << mode;
    }
    EXPECT_EQ(readBytes(_root / "f.bin"), "hello") << "a writing mode must not truncate the file";

    size = -1;
    EXPECT_EQ(Buffer(_files->getFileData("missing.bin", "rb", &size)), nullptr);
    EXPECT_EQ(size, 0);

    writeResource("empty.bin", "");
    size = -1;
    // An empty file gives a buffer that is not null and a size of 0, while a missing file gives
    // null and 0. Callers must test the pointer, not the size, to notice a failure.
    EXPECT_NE(Buffer(_files->getFileData("empty.bin", "rb", &size)), nullptr);
    EXPECT_EQ(size, 0);
}

// ---- zip entries ----

TEST_F(FileUtilsTest, ZipEntriesAreFoundByTheirExactName)
{
    for (const bool store : {false, true})
    {
        const std::string archive = _root / (store ? "stored.zip" : "deflated.zip");
        writeZip(archive, {{"a.txt", "alpha alpha alpha"}, {"dir/B.txt", "bravo"}, {"empty", ""}}, store);
        // A.TXT and dir/b.txt differ from real entries in case alone and must not be found. The
        // entry named empty must give a buffer with size 0, which keeps it apart from a missing
        // one.
        const struct
        {
            const char* entry;
            const char* expected; // null: not found
        } cases[] = {
            {"a.txt", "alpha alpha alpha"}, {"dir/B.txt", "bravo"}, {"empty", ""}, {"A.TXT", nullptr},
            {"dir/b.txt", nullptr},         {"missing", nullptr},
        };
        for (const auto& c : cases)
        {
            int32_t size = -1;
            Buffer bytes(_files->getFileDataFromZip(archive, c.entry, &size));
            if (c.expected == nullptr)
            {
                EXPECT_EQ(bytes, nullptr) << c.entry;
                EXPECT_EQ(size, 0) << c.entry;
            }
            else
            {
                ASSERT_NE(bytes, nullptr) << c.entry;
                EXPECT_EQ(textOf(bytes.get(), size), c.expected) << c.entry;
            }
        }
    }
}

TEST_F(FileUtilsTest, ZipArchivesThatCannotBeOpenedGiveNothing)
{
    // This file exists and can be read, so its case fails for want of a zip structure and not
    // because the path is wrong.
    writeResource("not.zip", "this is not an archive");
    for (const std::string& archive : {std::string(), _root / "not.zip", _root / "missing.zip"})
    {
        int32_t size = -1;
        EXPECT_EQ(Buffer(_files->getFileDataFromZip(archive, "a.txt", &size)), nullptr) << archive;
        EXPECT_EQ(size, 0);
    }
}

// Offsets of the fields we damage, in the local and the central header of the first entry.
size_t findSignature(const std::string& archive, const char* signature)
{
    // Compares exactly four bytes and returns the first match, which is the header of the single
    // entry that the damaged archives hold.
    const size_t at = archive.find(signature, 0, 4);
    EXPECT_NE(at, std::string::npos);
    return at;
}

// Zip headers store numbers with the lowest byte first: 53, or 0x35, is written as 35 00 00 00.
// The bytes are replaced in place, so the string must reach to offset + 4, and its length and the
// offsets behind it stay as they were.
void putLittleEndian32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Starts at the highest byte and shifts it up as the lower ones follow. The cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended over the bits already collected.
uint32_t getLittleEndian32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    return value;
}

// Rewrites the recorded uncompressed size in both headers, so minizip's consistency check passes.
void recordUncompressedSize(std::string& archive, uint32_t size)
{
    // The central header has one more two-byte field near its start than the local one, so the
    // same size lies at 22 here and at 24 there.
    putLittleEndian32(archive, findSignature(archive, "PK\x03\x04") + 22, size);
    putLittleEndian32(archive, findSignature(archive, "PK\x01\x02") + 24, size);
}

TEST_F(FileUtilsTest, ShortOrCorruptZipEntriesFail)
{
    const std::string contents = "0123456789 the entry's own bytes 0123456789";
    const auto declared = static_cast<uint32_t>(contents.size());
    // The flipped byte needs a stored entry, because the damage searches the archive for the plain
    // contents, which deflating would have changed. The contents are 43 bytes long, so the
    // recorded size becomes 53 in the two longer cases and 42 in the shorter one.
    const struct
    {
        const char* label;
        bool store;
        void (*damage)(std::string& archive, const std::string& contents, uint32_t declared);
    } cases[] = {
        {"flipped byte", true,
         [](std::string& a, const std::string& c, uint32_t) { a[a.find(c) + 3] ^= 0x01; }},
        {"recorded longer (stored)", true,
         [](std::string& a, const std::string&, uint32_t d) { recordUncompressedSize(a, d + 10); }},
        {"recorded longer (deflated)", false,
         [](std::string& a, const std::string&, uint32_t d) { recordUncompressedSize(a, d + 10); }},
        {"recorded shorter", false,
         [](std::string& a, const std::string&, uint32_t d) { recordUncompressedSize(a, d - 1); }},
        {"checksum changed", false,
         [](std::string& a, const std::string&, uint32_t)
         {
             // The CRC-32 lies at 14 in the local header and at 16 in the central one. The same
             // bit is flipped in both, so the headers still agree and the error shows only against
             // the unpacked bytes.
             const size_t local = findSignature(a, "PK\x03\x04") + 14;
             const size_t central = findSignature(a, "PK\x01\x02") + 16;
             putLittleEndian32(a, local, getLittleEndian32(a, local) ^ 1);
             putLittleEndian32(a, central, getLittleEndian32(a, central) ^ 1);
         }},
    };
    for (const auto& c : cases)
    {
        const std::string path = _root / "damaged.zip";
        // writeZip creates the file anew, so each case starts from a whole archive and carries no
        // damage over from the one before.
        writeZip(path, {{"entry.bin", contents}}, c.store);
        std::string archive = readBytes(path);
        c.damage(archive, contents, declared);
        writeBytes(path, archive);
        int32_t size = -1;
        EXPECT_EQ(Buffer(_files->getFileDataFromZip(path, "entry.bin", &size)), nullptr) << c.label;
        EXPECT_EQ(size, 0) << c.label;
    }
}

// ---- the shared instance ----

TEST_F(FileUtilsTest, PopupNotifyIsOnlyStored)
{
    EXPECT_TRUE(_files->isPopupNotify());
    _files->setPopupNotify(false);
    EXPECT_FALSE(_files->isPopupNotify());
    _files->setPopupNotify(true);
}

TEST_F(FileUtilsTest, SharedInstanceLivesUntilDestroyed)
{
    EXPECT_EQ(FileUtils::getInstance(), _files);
    FileUtils::destroyInstance();
    FileUtils* fresh = FileUtils::getInstance();
    // The new pointer is not compared with the old one, since the allocator may hand out the same
    // address again.
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getSearchPaths(), std::vector<std::string>{_root.path()});
    // Keeps the member from pointing at the destroyed instance.
    _files = fresh;
}

// The texture loader resolves and reads on its own thread while the main thread purges the cache
// and resets the search paths; run under ThreadSanitizer this must stay clean.
TEST_F(FileUtilsTest, LoaderThreadResolvesWhileTheMainThreadPurges)
{
    constexpr int kNames = 8;
    for (int i = 0; i < kNames; ++i)
        writeResource("dl/n" + std::to_string(i) + ".png", "x");
    _files->setSearchPaths({"dl/"});

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    // The loader counts its failures and leaves the check to the main thread after the join.
    // Nothing between here and the join may return early, because destroying a thread that is
    // still joinable ends the program.
    std::thread loader(
        [&]
        {
            while (!stop)
            {
                for (int i = 0; i < kNames; ++i)
                {
                    const std::string name = "n" + std::to_string(i) + ".png";
                    // The files lie only in dl/, so a lookup that met the search paths without dl/
                    // would miss and be counted. Each file holds the one byte x, hence the size of
                    // 1.
                    if (_files->fullPathForFilename(name) != _root / ("dl/" + name) ||
                        !_files->isFileExist(name) || _files->getDataFromFile(name).getSize() != 1)
                        ++wrong;
                }
            }
        });
    for (int round = 0; round < 300; ++round)
    {
        // The purge makes the loader go back to the disk. Every tenth round also sets the same
        // search paths again, so the right answers stay the same throughout and any difference is
        // an error.
        _files->purgeCachedEntries();
        if (round % 10 == 0)
            _files->setSearchPaths({"dl/"});
        std::this_thread::yield();
    }
    // Must come before the join, as the loader loops until it sees this. It still finishes its
    // current pass over the eight names.
    stop = true;
    loader.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace tesmo
