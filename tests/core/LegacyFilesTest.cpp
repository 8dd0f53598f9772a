/*
 * Writes small files into a temporary folder and loads them through the old __Array and __String
 * classes, checking the contents and who owns the result. Each test starts with the folder in
 * place, and TearDown() clears the pool and deletes the folder.
 */
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "core/__Array.h"
#include "core/__String.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using tesmo::__Array;
using tesmo::__String;

class LegacyFiles : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override
    {
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        std::filesystem::remove_all(folder);
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tesmo-legacy-files";
};

TEST_F(LegacyFiles, ArrayFromAPropertyListHoldsOneStringPerValue)
{
    const std::string path = write("list.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><string>alpha</string><integer>42</integer><true/></array></plist>)");

    __Array* array = __Array::createWithContentsOfFileThreadSafe(path);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->getReferenceCount(), 1u); // the caller's reference, not autoreleased
    ASSERT_EQ(array->count(), 3);
    EXPECT_EQ(array->capacity(), 3);
    // Numbers and truth values arrive as strings too: the integer as "42" and the true element as
    // "1".
    const char* expected[] = {"alpha", "42", "1"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(static_cast<__String*>(array->getObjectAtIndex(i))->getCString(), expected[i]);
    // Gives back the reference that the thread-safe variant left to the caller.
    array->release();

    __Array* autoreleased = __Array::createWithContentsOfFile(path);
    ASSERT_NE(autoreleased, nullptr);
    EXPECT_TRUE(tesmo::PoolManager::getInstance()->getCurrentPool()->contains(autoreleased));
}

TEST_F(LegacyFiles, StringFromAFileAndFromAMissingOne)
{
    const std::string path = write("text.txt", "hello");
    EXPECT_STREQ(__String::createWithContentsOfFile(path)->getCString(), "hello");
    __String* missing = __String::createWithContentsOfFile((folder / "absent.txt").string());
    // A file that cannot be found yields an empty string object and not null.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->length(), 0u);
}

} // namespace
