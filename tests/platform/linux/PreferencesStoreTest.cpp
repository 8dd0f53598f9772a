/*
 * Checks a key-value store kept in one file: what one store object sets must come back through
 * another opened on the same path, in its own kind or converted. Cases about persistence write
 * through a store, then open a second one, so the reading comes from disk and not from memory. The
 * fixture gives each of its tests a private folder, while the last case uses the process-wide
 * store and reads its file back after a child process has ended.
 */
#include "platform/linux/PreferencesStore.h"

#include "../FileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tesmo
{
namespace
{

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// Directory iteration has no fixed order, so the names are sorted to compare with a fixed list. A
// folder that does not exist throws.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A missing reading and a null Data both give empty text, so a comparison with real bytes fails
// instead of dereferencing nothing. The length comes from getSize(), which keeps zero bytes inside
// the data.
std::string dataText(const std::optional<Data>& data)
{
    if (!data || data->isNull())
        return {};
    return std::string(reinterpret_cast<const char*>(data->getBytes()), static_cast<size_t>(data->getSize()));
}

class PreferencesStoreTest : public ::testing::Test
{
protected:
    // Each call builds a separate store, even while another one on the same path is still alive.
    std::unique_ptr<PreferencesStore> open() { return std::make_unique<PreferencesStore>(_path); }

    TempFolder _folder;
    // Built from _folder, so it must stay declared after it. The fixture does not create "prefs";
    // the store has to do so when it first writes.
    const std::string _path = _folder / "prefs/store.prefs";
};

TEST_F(PreferencesStoreTest, EveryKindSurvivesANewStoreOnTheSameFile)
{
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    // The length is given because a plain C string would end at the zero after "a". The seven
    // bytes include a byte that is not valid UTF-8, a line break of two characters and a trailing
    // space.
    const std::string binaryText("a\0b\xff\r\n ", 7);
    {
        auto store = open();
        store->setBool("bool", true);
        store->setInteger("int", -123456);
        store->setFloat("float", 0.1f);
        store->setDouble("double", 0.1);
        store->setString("string", binaryText);
        store->setString("empty", "");
        store->setData("data", reinterpret_cast<const unsigned char*>(allBytes.data()), allBytes.size());
        ASSERT_TRUE(store->synchronize());
    }
    auto store = open();
    EXPECT_EQ(store->boolForKey("bool"), true);
    EXPECT_EQ(store->integerForKey("int"), -123456);
    // Compared exactly: the file must hold enough of the number to restore the same float, and on
    // the next line the same double.
    EXPECT_EQ(store->floatForKey("float"), 0.1f);
    EXPECT_EQ(store->doubleForKey("double"), 0.1);
    EXPECT_EQ(store->stringForKey("string"), binaryText);
    EXPECT_EQ(store->stringForKey("empty"), "");
    EXPECT_EQ(dataText(store->dataForKey("data")), allBytes);
}

TEST_F(PreferencesStoreTest, ReadingsConvertBetweenKinds)
{
    auto store = open();
    store->setBool("true", true);
    store->setInteger("int", -7);
    store->setFloat("float", 2.75f);
    store->setDouble("huge", 1e20);
    store->setDouble("nan", std::numeric_limits<double>::quiet_NaN());
    store->setString("number text", " 42.9abc");
    store->setString("word", "abc");

    EXPECT_EQ(store->integerForKey("true"), 1);
    EXPECT_EQ(store->stringForKey("true"), "1");
    EXPECT_EQ(store->doubleForKey("int"), -7.0);
    EXPECT_EQ(store->stringForKey("int"), "-7");
    EXPECT_EQ(store->integerForKey("float"), 2);
    EXPECT_EQ(store->stringForKey("float"), "2.75");
    // 1e20 is far above 2147483647, so the integer reading stops at that limit instead of wrapping
    // round.
    EXPECT_EQ(store->integerForKey("huge"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store->floatForKey("huge"), 1e20f);
    EXPECT_EQ(store->stringForKey("huge"), "1e+20");
    // Text without a number and not-a-number still count as readings and give 0, unlike a missing
    // key.
    EXPECT_EQ(store->integerForKey("nan"), 0);
    // The leading space is skipped, 42.9 is read and "abc" is ignored; the integer reading then
    // cuts the fraction off.
    EXPECT_EQ(store->integerForKey("number text"), 42);
    EXPECT_EQ(store->doubleForKey("number text"), 42.9);
    EXPECT_EQ(store->floatForKey("number text"), 42.9f);
    EXPECT_EQ(store->integerForKey("word"), 0);
    EXPECT_EQ(store->doubleForKey("word"), 0.0);
}

TEST_F(PreferencesStoreTest, StringsReadAsBooleansByTheirFirstSignificantCharacter)
{
    // Blanks, a sign and leading zeros do not decide. In " \t+007" the 7 does, giving true; in
    // "0.5" the point does, giving false; in "000" nothing is left, which is false too.
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        {"true", true}, {"YES", true},    {"y", true},     {"1", true},  {" \t+007", true}, {"-3", true},
        {"T", true},    {"false", false}, {"NO", false},   {"0", false}, {"0.5", false},    {"", false},
        {"  ", false},  {"000", false},   {"nope", false}, {"+", false},
    };
    auto store = open();
    for (const auto& c : cases)
    {
        store->setString("k", c.text);
        EXPECT_EQ(store->boolForKey("k"), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(PreferencesStoreTest, MissingKeysAndBytesGiveNoReading)
{
    auto store = open();
    const unsigned char bytes[] = {1, 2, 3};
    store->setData("data", bytes, sizeof(bytes));
    store->setString("text", "abc");
    // The checks ask whether there is a reading at all, not whether it is false or zero. Bytes
    // convert to no other kind, so "data" behaves like an absent key here although contains()
    // finds it.
    for (const char* key : {"missing", "data"})
    {
        EXPECT_FALSE(store->boolForKey(key)) << key;
        EXPECT_FALSE(store->integerForKey(key)) << key;
        EXPECT_FALSE(store->floatForKey(key)) << key;
        EXPECT_FALSE(store->doubleForKey(key)) << key;
        EXPECT_FALSE(store->stringForKey(key)) << key;
    }
    EXPECT_FALSE(store->dataForKey("missing"));
    EXPECT_FALSE(store->dataForKey("text"));
    EXPECT_TRUE(store->contains("data"));
    store->removeObjectForKey("data");
    EXPECT_FALSE(store->contains("data"));
}

TEST_F(PreferencesStoreTest, WritesOnlyChangesAtSynchronizeAndAtDestruction)
{
    {
        auto store = open();
        ASSERT_TRUE(store->synchronize());
        EXPECT_FALSE(std::filesystem::exists(_path)) << "nothing changed, nothing written";
        store->setInteger("level", 3);
        EXPECT_FALSE(std::filesystem::exists(_path)) << "setters do not write";
    }
    // The value was never synchronized by hand, so it can only have reached the file when the
    // store above was destroyed.
    EXPECT_EQ(open()->integerForKey("level"), 3);
    EXPECT_EQ(namesIn(_folder / "prefs"), std::vector<std::string>{"store.prefs"})
        << "no temporary file left";
    {
        auto store = open();
        // The store has loaded 3 by now. Removing the file behind its back makes a needless write
        // visible, because the file would reappear.
        std::filesystem::remove(_path);
        store->setInteger("level", 3);
        ASSERT_TRUE(store->synchronize());
        EXPECT_FALSE(std::filesystem::exists(_path)) << "storing the same value again is no change";
    }
}

TEST_F(PreferencesStoreTest, DamagedFileReadsEmptyAndIsKeptAside)
{
    {
        auto store = open();
        store->setString("name", "player one");
        ASSERT_TRUE(store->synchronize());
    }
    const std::string good = readBytes(_path);
    // The damages cover an empty file, foreign text, two truncations, one byte too many and one
    // changed byte at offset 20, so neither a right beginning nor a right length is enough to be
    // accepted.
    const std::string damages[] = {
        "",
        "garbage that is no preferences file",
        good.substr(0, good.size() / 2),
        good.substr(0, good.size() - 1),
        good + "x",
        std::string(good).replace(20, 1, "?"),
    };
    for (const std::string& damaged : damages)
    {
        writeBytes(_path, damaged);
        auto store = open();
        EXPECT_FALSE(store->contains("name")) << damaged.size() << " bytes";
        // Opening alone moves the damaged bytes aside. Each round replaces the copy kept by the
        // round before.
        EXPECT_EQ(readBytes(_path + ".damaged"), damaged);
        EXPECT_FALSE(std::filesystem::exists(_path));

        store->setBool("fresh", true);
        EXPECT_TRUE(store->synchronize());
        EXPECT_EQ(open()->boolForKey("fresh"), true);
    }
}

TEST_F(PreferencesStoreTest, AFolderInPlaceOfTheFileLeavesTheStoreInMemoryOnly)
{
    // Unlike a damaged file, a folder is not moved aside; synchronize() reports the failure and
    // the values stay readable in memory.
    std::filesystem::create_directories(_path);
    auto store = open();
    store->setInteger("level", 4);
    EXPECT_FALSE(store->synchronize());
    EXPECT_EQ(store->integerForKey("level"), 4);
    EXPECT_TRUE(std::filesystem::is_directory(_path));
}

TEST_F(PreferencesStoreTest, ThreadsSetReadAndWriteAtOnce)
{
    auto store = open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The thread number is captured by value because the loop changes it. The store may be
        // captured by reference since the threads are joined before it goes.
        threads.emplace_back(
            [&store, t]
            {
                const std::string key = "thread" + std::to_string(t);
                for (int i = 0; i < 50; ++i)
                {
                    // No two threads share a key, so each must read back its own number whatever
                    // the others write meanwhile.
                    store->setInteger(key, i);
                    EXPECT_EQ(store->integerForKey(key), i);
                    if (i % 10 == 0)
                        store->synchronize();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(store->synchronize());
    auto reopened = open();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reopened->integerForKey("thread" + std::to_string(t)), 49);
}

TEST(PreferencesStoreDeathTest, TheSharedStoreIsWrittenWhenTheProcessExits)
{
    const TempFolder home;
    const testing::ScopedEnvironment data("XDG_DATA_HOME", home.path().c_str());
    PreferencesStore::closeStandard();
    // The statement runs in a child process, which never calls synchronize(). std::exit() runs the
    // exit handlers and static destructors, so the 6 read below was written on the way out.
    EXPECT_EXIT(
        {
            PreferencesStore::standard()->setInteger("level", 6);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(PreferencesStore(PreferencesStore::standardPath()).integerForKey("level"), 6);
}

} // namespace
} // namespace tesmo
