/*
 * Tests the key-value defaults, which live in a store file and take over values from an older XML
 * file. Values go in through setters or a handwritten legacy file, then are checked through the
 * getters, through a second store object opened on the same path, and in the text of the legacy
 * file. The tests share process-wide state: the defaults instance, the standard store and two
 * environment variables. The fixture therefore resets instance, store and files around each test,
 * and restart() stands in for a new run.
 */
#include "platform/UserDefault.h"

#include "FileFixtures.h"
#include "platform/linux/PreferencesStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace tesmo
{
namespace
{

using testing::readBytes;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::writeBytes;

// The entries go in unescaped, so a caller writes &amp; itself where it wants an ampersand, and
// can also pass empty or repeated elements.
std::string legacyDocument(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>\n" + entries +
           "\n</userDefaultRoot>\n";
}

// Every test starts without a legacy file and with an empty store. The legacy path is fixed for
// the whole process on the first getInstance, so the folders behind it live as long as the suite.
class UserDefaultTest : public ::testing::Test
{
protected:
    // The folder comes first because both variables point into it, and all three must exist before
    // the first getInstance fixes the legacy path.
    static void SetUpTestSuite()
    {
        s_home = std::make_unique<TempFolder>();
        s_data = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", (*s_home / "data").c_str());
        s_cache = std::make_unique<ScopedEnvironment>("XDG_CACHE_HOME", (*s_home / "cache").c_str());
    }
    // Reverse order of the set-up: the variables go before the folder they name.
    static void TearDownTestSuite()
    {
        s_cache.reset();
        s_data.reset();
        s_home.reset();
    }

    // Clears before it fetches the instance, so the instance starts on empty files. The path check
    // stops a test from going on with a legacy file outside the temporary folder.
    void SetUp() override
    {
        forgetEverything();
        _defaults = UserDefault::getInstance();
        ASSERT_EQ(UserDefault::getLegacyXMLFilePath(), *s_home / "cache/tesmo/UserDefault.xml");
    }
    void TearDown() override { forgetEverything(); }

    // The files must go last: destroyInstance writes the store, so removing them earlier would let
    // old values return to disk. closeStandard drops the copy in memory. Neither removal minds a
    // path that does not exist.
    static void forgetEverything()
    {
        UserDefault::destroyInstance();
        PreferencesStore::closeStandard();
        std::filesystem::remove_all(*s_home / "data");
        std::filesystem::remove(*s_home / "cache/tesmo/UserDefault.xml");
    }

    // What a new run of the program sees: the store read again from its file.
    void restart()
    {
        // The same first two steps as forgetEverything, but the files stay. The old pointer is
        // dead after this, so _defaults has to be fetched again.
        UserDefault::destroyInstance();
        PreferencesStore::closeStandard();
        _defaults = UserDefault::getInstance();
    }

    // Writes the file directly, behind the back of the running instance, as another program would.
    static void writeLegacy(const std::string& entries)
    {
        writeBytes(UserDefault::getLegacyXMLFilePath(), legacyDocument(entries));
    }
    static std::string legacyText() { return readBytes(UserDefault::getLegacyXMLFilePath()); }

    // The store as a later run finds it on disk.
    static std::unique_ptr<PreferencesStore> storeOnDisk()
    {
        // A separate object from the one behind standard(), so values that were set but not yet
        // written do not show up in it.
        return std::make_unique<PreferencesStore>(PreferencesStore::standardPath());
    }

    static std::unique_ptr<TempFolder> s_home;
    static std::unique_ptr<ScopedEnvironment> s_data;
    static std::unique_ptr<ScopedEnvironment> s_cache;
    // Not owned; valid until the next destroyInstance, and renewed by restart().
    UserDefault* _defaults = nullptr;
};

std::unique_ptr<TempFolder> UserDefaultTest::s_home;
std::unique_ptr<ScopedEnvironment> UserDefaultTest::s_data;
std::unique_ptr<ScopedEnvironment> UserDefaultTest::s_cache;

TEST_F(UserDefaultTest, StoresAndReadsEveryKind)
{
    EXPECT_FALSE(UserDefault::isXMLFileExist());
    _defaults->setBoolForKey("music", true);
    _defaults->setIntegerForKey("level", 3);
    _defaults->setFloatForKey("volume", 0.25f);
    _defaults->setDoubleForKey("score", 1234.5678);
    _defaults->setStringForKey("name", "Ann");
    _defaults->setStringForKey("empty", "");

    EXPECT_TRUE(_defaults->getBoolForKey("music"));
    EXPECT_EQ(_defaults->getIntegerForKey("level"), 3);
    EXPECT_EQ(_defaults->getFloatForKey("volume"), 0.25f);
    EXPECT_EQ(_defaults->getDoubleForKey("score"), 1234.5678);
    EXPECT_EQ(_defaults->getStringForKey("name"), "Ann");
    // A stored empty string counts as a value, so the fallback is not used.
    EXPECT_EQ(_defaults->getStringForKey("empty", "fallback"), "");
    EXPECT_EQ(_defaults->getIntegerForKey("absent", 7), 7);
}

TEST_F(UserDefaultTest, MissingOrNullKeysGiveTheDefaults)
{
    for (const char* key : {"missing", static_cast<const char*>(nullptr)})
    {
        // The null key needs a printable name, since a std::string cannot be built from a null
        // pointer.
        const std::string name = key != nullptr ? key : "null";
        EXPECT_FALSE(_defaults->getBoolForKey(key)) << name;
        EXPECT_TRUE(_defaults->getBoolForKey(key, true)) << name;
        EXPECT_EQ(_defaults->getIntegerForKey(key), 0) << name;
        EXPECT_EQ(_defaults->getIntegerForKey(key, -4), -4) << name;
        EXPECT_EQ(_defaults->getFloatForKey(key), 0.0f) << name;
        EXPECT_EQ(_defaults->getFloatForKey(key, 1.5f), 1.5f) << name;
        EXPECT_EQ(_defaults->getDoubleForKey(key), 0.0) << name;
        EXPECT_EQ(_defaults->getDoubleForKey(key, 2.5), 2.5) << name;
        EXPECT_EQ(_defaults->getStringForKey(key), "") << name;
        EXPECT_EQ(_defaults->getStringForKey(key, "dflt"), "dflt") << name;
    }
    _defaults->setIntegerForKey(nullptr, 5);
    _defaults->setStringForKey(nullptr, "x");
    _defaults->flush();
    // The flush has nothing to write, so not even an empty store file appears.
    EXPECT_FALSE(std::filesystem::exists(PreferencesStore::standardPath())) << "null keys store nothing";
}

TEST_F(UserDefaultTest, StoredValuesReadAcrossKinds)
{
    _defaults->setIntegerForKey("int", 5);
    _defaults->setFloatForKey("float", 0.5f);
    _defaults->setDoubleForKey("double", 2.75);
    _defaults->setBoolForKey("bool", true);
    _defaults->setStringForKey("digits", "12abc");
    _defaults->setStringForKey("word", "abc");
    _defaults->setStringForKey("yes", "true");

    EXPECT_EQ(_defaults->getStringForKey("int", "d"), "5");
    EXPECT_EQ(_defaults->getStringForKey("float", "d"), "0.5");
    EXPECT_EQ(_defaults->getDoubleForKey("float", 9), 0.5);
    // The fraction is cut off, not rounded: 2.75 gives 2, where rounding would give 3.
    EXPECT_EQ(_defaults->getIntegerForKey("double", 9), 2);
    EXPECT_EQ(_defaults->getIntegerForKey("bool", 9), 1);
    // Leading digits count and the rest is ignored, so "12abc" gives 12; with no leading digits
    // the result is 0, not the default 9.
    EXPECT_EQ(_defaults->getIntegerForKey("digits", 9), 12);
    EXPECT_EQ(_defaults->getIntegerForKey("word", 9), 0) << "a stored string is parsed, not defaulted";
    EXPECT_TRUE(_defaults->getBoolForKey("yes", false));
    // Nothing was stored under int0, so this one reads the default.
    EXPECT_FALSE(_defaults->getBoolForKey("int0", false));

    // Bytes put into the store by other code convert to nothing: every getter gives its default.
    const unsigned char bytes[] = {0x35, 0x00};
    // Goes straight to the store, because the setters used in these tests offer no raw bytes.
    PreferencesStore::standard()->setData("blob", bytes, sizeof(bytes));
    EXPECT_TRUE(_defaults->getBoolForKey("blob", true));
    EXPECT_EQ(_defaults->getIntegerForKey("blob", 9), 9);
    EXPECT_EQ(_defaults->getFloatForKey("blob", 9.5f), 9.5f);
    EXPECT_EQ(_defaults->getDoubleForKey("blob", 9.5), 9.5);
    EXPECT_EQ(_defaults->getStringForKey("blob", "d"), "d");
}

TEST_F(UserDefaultTest, ValuesSurviveDestroyInstanceAndANewRun)
{
    // The length is given because the text starts with a zero byte; without it the string would be
    // empty. The rest are bytes that a text or XML format could easily alter.
    const std::string binary("\0\x01\xff\r\n<&>", 8);
    _defaults->setBoolForKey("music", true);
    _defaults->setIntegerForKey("level", -3);
    // 0.1 has no exact binary form, so the equality checks below hold only if the file keeps
    // enough digits or the bits themselves.
    _defaults->setFloatForKey("volume", 0.1f);
    _defaults->setDoubleForKey("score", 0.1);
    _defaults->setStringForKey("blob", binary);
    EXPECT_FALSE(std::filesystem::exists(PreferencesStore::standardPath())) << "setters do not write";

    UserDefault::destroyInstance();
    // Read before restart(), so the write can only come from destroyInstance and not from
    // closeStandard.
    EXPECT_EQ(storeOnDisk()->stringForKey("blob"), binary) << "destroyInstance writes the store";

    restart();
    EXPECT_TRUE(_defaults->getBoolForKey("music"));
    EXPECT_EQ(_defaults->getIntegerForKey("level"), -3);
    EXPECT_EQ(_defaults->getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(_defaults->getDoubleForKey("score"), 0.1);
    EXPECT_EQ(_defaults->getStringForKey("blob"), binary);
}

TEST_F(UserDefaultTest, FlushWritesAndTheStoreLivesInASubfolderOfTheWritableFolder)
{
    const std::string writable = *s_home / "data/tesmo/";
    const std::string path = PreferencesStore::standardPath();
    // rfind with position 0 is a prefix test: it matches at the very start or not at all.
    ASSERT_EQ(path.rfind(writable, 0), 0u) << path;
    // One more slash after the writable folder means at least one subfolder lies between it and
    // the file.
    EXPECT_NE(path.find('/', writable.size()), std::string::npos) << "not directly in the writable folder";

    _defaults->setIntegerForKey("level", 8);
    _defaults->flush();
    EXPECT_EQ(storeOnDisk()->integerForKey("level"), 8);
}

TEST_F(UserDefaultTest, TheXMLFilePathNamesTheFileTheValuesAreKeptIn)
{
    EXPECT_EQ(UserDefault::getXMLFilePath(), PreferencesStore::standardPath());
    _defaults->setIntegerForKey("level", 8);
    _defaults->flush();
    // Opens the reported path as a store, which shows that the name leads to the real values and
    // not just to an equal string.
    EXPECT_EQ(PreferencesStore(UserDefault::getXMLFilePath()).integerForKey("level"), 8);
}

TEST_F(UserDefaultTest, DamagedStoreFileReadsAsEmpty)
{
    _defaults->setStringForKey("name", "Ann");
    // Writes the file that is cut below. _defaults must not be used again until restart() renews
    // it.
    UserDefault::destroyInstance();
    const std::string path = PreferencesStore::standardPath();
    std::string damaged = readBytes(path);
    ASSERT_FALSE(damaged.empty());
    // Cutting the last three bytes leaves a file that begins well and ends too early.
    damaged.resize(damaged.size() - 3);
    writeBytes(path, damaged);

    ::testing::internal::CaptureStdout();
    // Drops the intact copy in memory, so the cut file is what gets read. The capture spans both
    // the restart and the first read, whichever of them logs the damage.
    restart();
    EXPECT_EQ(_defaults->getStringForKey("name", "none"), "none");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("damaged"), std::string::npos);

    // The damage must not be lasting: a new value replaces the file and survives another run.
    _defaults->setStringForKey("name", "Bob");
    restart();
    EXPECT_EQ(_defaults->getStringForKey("name"), "Bob");
}

// ---- the legacy file ----

TEST_F(UserDefaultTest, LegacyValueMovesIntoTheStoreOnItsFirstRead)
{
    writeLegacy("<volume>0.5</volume>\n<name>Ann</name>");
    ASSERT_TRUE(UserDefault::isXMLFileExist());

    // The default differs from the legacy value, so 0.5 can only have come from the file.
    EXPECT_EQ(_defaults->getFloatForKey("volume", 9.0f), 0.5f);
    _defaults->flush();
    EXPECT_EQ(legacyText().find("volume"), std::string::npos);
    EXPECT_NE(legacyText().find("<name>Ann</name>"), std::string::npos);
    EXPECT_EQ(storeOnDisk()->floatForKey("volume"), 0.5f) << "written with the file";

    // Puts back a file without the volume entry, which leaves the store as the only source of 0.5.
    writeLegacy("<name>Ann</name>");
    EXPECT_EQ(_defaults->getFloatForKey("volume"), 0.5f) << "the second read comes from the store";
}

TEST_F(UserDefaultTest, EntriesLeaveTheFileTogetherOnceTheStoreOnDiskHoldsThem)
{
    writeLegacy("<a>1</a><b>2</b><c>3</c><d>4</d>");
    // Kept to compare the whole file later: neither the two reads nor the setter may change a byte
    // of it before the flush.
    const std::string before = legacyText();
    EXPECT_EQ(_defaults->getIntegerForKey("a"), 1);
    EXPECT_EQ(_defaults->getIntegerForKey("b"), 2);
    // A setter also marks its entry as gone: the file still says 3 for c, but 5 is what the store
    // receives.
    _defaults->setIntegerForKey("c", 5);
    EXPECT_EQ(_defaults->getIntegerForKey("a", 9), 1) << "read once";
    EXPECT_EQ(legacyText(), before) << "a run stopped here finds every value in the file";

    _defaults->flush();
    // One snapshot taken after the flush; every entry missing from the file must be found here, or
    // a value would be lost.
    const std::unique_ptr<PreferencesStore> store = storeOnDisk();
    EXPECT_EQ(store->integerForKey("a"), 1);
    EXPECT_EQ(store->integerForKey("b"), 2);
    EXPECT_EQ(store->integerForKey("c"), 5);
    for (const char* gone : {"<a>", "<b>", "<c>"})
        EXPECT_EQ(legacyText().find(gone), std::string::npos) << gone;
    EXPECT_NE(legacyText().find("<d>4</d>"), std::string::npos);

    // The untouched entry d is still waiting in the file and moves only now, while a and c come
    // from the store.
    restart();
    EXPECT_EQ(_defaults->getIntegerForKey("a"), 1);
    EXPECT_EQ(_defaults->getIntegerForKey("c"), 5);
    EXPECT_EQ(_defaults->getIntegerForKey("d"), 4);
}

TEST_F(UserDefaultTest, EntriesThatLeftLeaveTheFileWhenTheProcessExits)
{
    writeLegacy("<a>1</a><b>2</b>");
    // The block runs in a child process, so this process keeps its own instance and store. The
    // child never calls flush; std::exit runs the exit handlers and static destructors, and the
    // writing has to happen there.
    EXPECT_EXIT(
        {
            UserDefault::getInstance()->getIntegerForKey("a");
            // The folders outlive this process, for the test to look into.
            static TempFolder* const kept = s_home.release();
            static_cast<void>(kept);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Both checks look at the disk, the only thing the child leaves behind for this process to
    // see.
    EXPECT_EQ(storeOnDisk()->integerForKey("a"), 1);
    EXPECT_EQ(legacyText().find("<a>"), std::string::npos);
    EXPECT_NE(legacyText().find("<b>2</b>"), std::string::npos);
}

TEST_F(UserDefaultTest, LegacyTextsParseByTheGettersKind)
{
    writeLegacy("<sound>TRUE</sound><music>true</music><level>42abc</level><lives>abc</lives>"
                "<speed>2.5e1</speed><ratio>0.1</ratio><name>  a &amp; b  </name>");
    // The default is true, so a false result shows that the entry was found and parsed.
    EXPECT_FALSE(_defaults->getBoolForKey("sound", true)) << "only the exact text true is true";
    EXPECT_TRUE(_defaults->getBoolForKey("music"));
    EXPECT_EQ(_defaults->getIntegerForKey("level"), 42);
    EXPECT_EQ(_defaults->getIntegerForKey("lives", 3), 0)
        << "a legacy value does not fall back to the default";
    // Exponents are understood: 2.5e1 is 25.
    EXPECT_EQ(_defaults->getFloatForKey("speed"), 25.0f);
    EXPECT_EQ(_defaults->getDoubleForKey("ratio"), 0.1);
    // Outer spaces are kept and the entity is decoded to a plain ampersand.
    EXPECT_EQ(_defaults->getStringForKey("name"), "  a & b  ");

    // After the restart the answers must stay the same: the false and the 0 were stored as real
    // values and do not turn into the defaults.
    restart();
    EXPECT_FALSE(_defaults->getBoolForKey("sound", true));
    EXPECT_EQ(_defaults->getIntegerForKey("lives", 3), 0);
    EXPECT_EQ(_defaults->getStringForKey("name"), "  a & b  ");
}

TEST_F(UserDefaultTest, EmptyLegacyEntryLeavesTheFileAndYieldsTheStoreOrTheDefault)
{
    // Two spellings of an empty element, both of which must count as having no value.
    writeLegacy("<name/><title></title><other>x</other>");
    EXPECT_EQ(_defaults->getStringForKey("name", "dflt"), "dflt");
    _defaults->flush();
    // Searched without the closing bracket, so that <name/> and <name> would both be found.
    EXPECT_EQ(legacyText().find("<name"), std::string::npos);

    // Set on the store directly, since the setter would take the title entry out of the file
    // itself and leave the getter nothing to do.
    PreferencesStore::standard()->setString("title", "stored");
    EXPECT_EQ(_defaults->getStringForKey("title", "dflt"), "stored");
    _defaults->flush();
    EXPECT_EQ(legacyText().find("<title"), std::string::npos);
}

TEST_F(UserDefaultTest, TheFileIsDeletedByTheLookupAfterItsLastEntryLeft)
{
    writeLegacy("<a>1</a><b>2</b>");
    EXPECT_EQ(_defaults->getIntegerForKey("a"), 1);
    EXPECT_EQ(_defaults->getIntegerForKey("b"), 2);
    _defaults->flush();
    // The flush leaves a document with a root and no entries. The next lookup, even of an
    // unrelated key, finds it empty and deletes it.
    ASSERT_TRUE(UserDefault::isXMLFileExist()) << "emptied, not yet deleted";
    EXPECT_EQ(legacyText().find("<a>"), std::string::npos);

    EXPECT_EQ(_defaults->getIntegerForKey("unrelated", 5), 5);
    EXPECT_FALSE(UserDefault::isXMLFileExist());
    // With the file gone, the value has to come from the store.
    EXPECT_EQ(_defaults->getIntegerForKey("a"), 1);
}

TEST_F(UserDefaultTest, TheLegacyFileIsParsedOnceUntilAnotherWritesIt)
{
    // A file that cannot be parsed says so once, however many keys are looked up in it.
    writeBytes(UserDefault::getLegacyXMLFilePath(), "plain text");
    ::testing::internal::CaptureStdout();
    // Five rounds of a getter and a setter make ten chances to parse the bad file again, yet the
    // message may appear once.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(_defaults->getIntegerForKey("absent", 7), 7);
        _defaults->setIntegerForKey("other", i);
    }
    std::string logged = ::testing::internal::GetCapturedStdout();
    const size_t first = logged.find("read root node error");
    ASSERT_NE(first, std::string::npos);
    // Searching from one past the first match finds a second message if there is one.
    EXPECT_EQ(logged.find("read root node error", first + 1), std::string::npos) << logged;

    // A file written by another program in between is read again; entries of one name leave in
    // document order.
    writeLegacy("<a>1</a><a>2</a><b>3</b>");
    EXPECT_EQ(_defaults->getIntegerForKey("a"), 1);
    EXPECT_EQ(_defaults->getIntegerForKey("absent", 7), 7);
    EXPECT_EQ(_defaults->getIntegerForKey("b"), 3);
    // With the stored 1 taken away, the 2 can only come from the second entry.
    PreferencesStore::standard()->removeObjectForKey("a");
    EXPECT_EQ(_defaults->getIntegerForKey("a"), 2) << "the second entry of the name";
    _defaults->flush();
    // Both entries named a have been used, so neither may remain.
    EXPECT_EQ(legacyText().find("<a>"), std::string::npos);
}

TEST_F(UserDefaultTest, SettersTakeTheKeyOutOfTheLegacyFile)
{
    writeLegacy("<level>9</level><name>Ann</name>");
    // The key is set without being read first, so the legacy 9 must be dropped and not moved over
    // the 3.
    _defaults->setIntegerForKey("level", 3);
    _defaults->flush();
    EXPECT_EQ(legacyText().find("level"), std::string::npos);
    EXPECT_NE(legacyText().find("<name>Ann</name>"), std::string::npos);
    EXPECT_EQ(_defaults->getIntegerForKey("level"), 3);
}

TEST_F(UserDefaultTest, UnreadableLegacyFilesStayAndTheStoreCarriesOn)
{
    // Three ways to be unreadable: an empty file, mismatched tags and text without any element.
    // Each is paired with the message it must log.
    const struct
    {
        const char* contents;
        std::string logged;
    } cases[] = {
        {"",
         "can not read xml file: \"" + UserDefault::getLegacyXMLFilePath() + "\" is empty or cannot be read"},
        {"<root><unclosed></root>", "read root node error: \"" + UserDefault::getLegacyXMLFilePath() +
                                        "\" has no root element (XML_ERROR_MISMATCHED_ELEMENT on line 1)"},
        {"plain text", "read root node error: \"" + UserDefault::getLegacyXMLFilePath() +
                           "\" has no root element (XML_ERROR_PARSING_TEXT on line 1)"},
    };
    // Stored before the bad files appear, so the loop can show that the store still answers.
    _defaults->setIntegerForKey("level", 4);
    for (const auto& c : cases)
    {
        writeBytes(UserDefault::getLegacyXMLFilePath(), c.contents);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(_defaults->getIntegerForKey("level", 9), 4) << c.contents;
        // The setter must cope with the bad file too, and must not rewrite it.
        _defaults->setIntegerForKey("other", 1);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        // Compared byte for byte: a file that could not be understood is neither deleted nor
        // replaced.
        EXPECT_EQ(legacyText(), c.contents);
    }
}

// Signals and file-size limits are the process's; both are put back on the way out.
class FileSizeLimit
{
public:
    // Writing past the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write just fails with an error. The signal is therefore silenced before the
    // limit drops. Only the soft limit changes, because a lowered hard limit could not be raised
    // again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        _savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = _saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes back before the handler, so at no moment can the low limit meet the default
    // action of the signal.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _savedHandler);
    }
    // A copy would put the saved state back a second time, perhaps while another limit is in
    // force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _saved{};
    void (*_savedHandler)(int) = nullptr;
};

TEST_F(UserDefaultTest, AStaleLegacyValueNeverReplacesANewerOneWhenTheFileCannotBeRewritten)
{
    writeLegacy("<level>9</level>");
    _defaults->setIntegerForKey("level", 3);
    // Puts the 3 on disk while writing still works, so the limit below hits the rewrite of the
    // legacy file.
    PreferencesStore::standard()->synchronize();
    {
        // Eight bytes are fewer than the XML declaration alone, so the document cannot be written
        // whole. The block ends the limit before the checks that follow.
        const FileSizeLimit limit(8);
        _defaults->flush();
    }
    // Checks the premise: had the rewrite succeeded, the stale 9 would be gone and the rest would
    // prove nothing.
    ASSERT_NE(legacyText().find("<level>9</level>"), std::string::npos) << "the rewrite was meant to fail";
    EXPECT_EQ(_defaults->getIntegerForKey("level"), 3);
    // The new run finds 9 in the legacy file and 3 in the store, and has no memory of the setter
    // call. The newer 3 must still win.
    restart();
    EXPECT_EQ(_defaults->getIntegerForKey("level"), 3);
}

} // namespace
} // namespace tesmo
