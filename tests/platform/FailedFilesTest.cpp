// The files a reader failed on: each is named once while it stays as it is, and tried and named
// again once any part of its stamp differs.

#include "platform/FailedFiles.h"
#include "platform/FileFixtures.h"
#include "platform/MissingFileLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

const FileReader kReader("Reader");
const char* const kNamedLine = "Reader: \"%s\" cannot be decoded; it is not tried again until it changes";

class FailedFilesTest : public ::testing::Test
{
protected:
    // Names the file as failed; returns what name answered and how many times it was logged.
    std::pair<bool, size_t> nameFailed(const std::string& path)
    {
        ::testing::internal::CaptureStdout();
        const bool named = failed.name(path, kReader, "cannot be decoded");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        std::string line(256 + path.size(), '\0');
        line.resize(static_cast<size_t>(std::snprintf(line.data(), line.size(), kNamedLine, path.c_str())));
        size_t lines = 0;
        for (size_t at = logged.find(line); at != std::string::npos; at = logged.find(line, at + 1))
            ++lines;
        return {named, lines};
    }

    testing::TempFolder folder;
    FailedFiles failed;
};

// Each part of a file's stamp changed alone makes it a file to try, and name, once more; after
// that it is remembered as it now is.
TEST_F(FailedFilesTest, AFileChangedInAnyWayIsNamedAgainOnceAndThenRememberedAsItIs)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> change;
    };
    const std::vector<Case> cases = {
        {"longer, the same times", [](const std::string& path) { testing::writeBytes(path, "broken!"); }},
        {"modified earlier, the same size",
         [](const std::string& path) { fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1)); }},
        {"another file of the same bytes moved in",
         [](const std::string& path)
         {
             testing::writeBytes(path + ".new", "broken");
             fs::rename(path + ".new", path);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (std::string(c.name) + ".png");
        testing::writeBytes(path, "broken");
        EXPECT_FALSE(failed.failedAsItIs(path));
        EXPECT_EQ(nameFailed(path), std::make_pair(true, size_t{1}));
        EXPECT_TRUE(failed.failedAsItIs(path));
        EXPECT_EQ(nameFailed(path), std::make_pair(true, size_t{0})) << "named once while it stays";
        c.change(path);
        EXPECT_FALSE(failed.failedAsItIs(path));
        EXPECT_EQ(nameFailed(path), std::make_pair(true, size_t{1}));
        EXPECT_TRUE(failed.failedAsItIs(path)) << "remembered as it now is";
        EXPECT_EQ(nameFailed(path), std::make_pair(true, size_t{0}));
    }
}

// remember answers whether the caller should name the file: only when it was not remembered as
// it is. A name that is no file is remembered as one that never changes.
TEST_F(FailedFilesTest, RememberIsTrueOnlyWhenTheFileIsNewOrChanged)
{
    const std::string path = folder / "map.tmx";
    const std::string missing = folder / "no-such-map.tmx";
    testing::writeBytes(path, "<map");
    struct Step
    {
        const char* name;
        std::function<void()> before;
        const std::string* remembered;
        bool expected;
    };
    const std::vector<Step> steps = {
        {"first time", [] {}, &path, true},
        {"as it is", [] {}, &path, false},
        {"written again longer", [&] { testing::writeBytes(path, "<map>"); }, &path, true},
        {"as it is again", [] {}, &path, false},
        {"no file, first time", [] {}, &missing, true},
        {"no file, again", [] {}, &missing, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.before();
        EXPECT_EQ(failed.remember(*step.remembered), step.expected);
        EXPECT_TRUE(failed.failedAsItIs(*step.remembered));
    }
}

// No file there: name answers false, logs nothing and remembers nothing, so the file is tried once
// it is written.
TEST_F(FailedFilesTest, ANameThatIsNoFileIsNeitherNamedNorRemembered)
{
    const std::string path = folder / "later.png";
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(nameFailed(path), std::make_pair(false, size_t{0}));
        EXPECT_FALSE(failed.failedAsItIs(path));
    }
    testing::writeBytes(path, "");
    EXPECT_FALSE(failed.failedAsItIs(path)) << "an empty file is a file";
    EXPECT_EQ(nameFailed(path), std::make_pair(true, size_t{1}));
    EXPECT_TRUE(failed.failedAsItIs(path));
    fs::remove(path);
    EXPECT_FALSE(failed.failedAsItIs(path)) << "a file that went is not the one that failed";
    EXPECT_EQ(nameFailed(path), std::make_pair(false, size_t{0}));
}

// A folder where the file should be is named as a folder, once while it stays; gone, nothing is
// there to name; a file put in its place is tried and named for itself.
TEST_F(FailedFilesTest, AFolderIsNamedOnceAndAFileInItsPlaceIsTriedAgain)
{
    const std::string path = folder / "sheet.png";
    const std::string folderLine =
        "Reader: \"" + path + "\" is a folder; it is not tried again until it changes\n";
    fs::create_directory(path);
    for (const char* expected : {"once", ""})
    {
        SCOPED_TRACE(expected);
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(failed.name(path, kReader, "cannot be decoded"));
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(logged, std::string(expected).empty() ? "" : "tesmo: " + folderLine);
        EXPECT_TRUE(failed.failedAsItIs(path));
    }
    fs::remove(path);
    EXPECT_FALSE(failed.failedAsItIs(path)) << "no folder is there now";
    EXPECT_EQ(nameFailed(path), std::make_pair(false, size_t{0}));
    testing::writeBytes(path, "broken");
    EXPECT_FALSE(failed.failedAsItIs(path));
    EXPECT_EQ(nameFailed(path), std::make_pair(true, size_t{1}));
}

// A file a reader cannot use for what is not in its bytes is named once for each reason while it
// stays as it is; another reason is another line, and nothing is kept against the file.
TEST_F(FailedFilesTest, AFileNotUsedIsNamedOnceForEachReason)
{
    const std::string path = folder / "page.fnt";
    testing::writeBytes(path, "info face=x");
    const auto notUsed = [&path](const char* reason)
    {
        ::testing::internal::CaptureStdout();
        MissingFileLog::reportNotUsed(path, kReader, reason);
        return ::testing::internal::GetCapturedStdout();
    };
    const std::string line = "tesmo: Reader: the file \"" + path + "\" is not used: ";
    const std::string end = "; it is read again when next asked for\n";
    EXPECT_EQ(notUsed("its page is missing"), line + "its page is missing" + end);
    EXPECT_EQ(notUsed("its page is missing"), "");
    EXPECT_EQ(notUsed("it has too many pages"), line + "it has too many pages" + end);
    EXPECT_EQ(notUsed("it has too many pages\r\n"), "") << "a reason's line ends are no part of it";
    EXPECT_EQ(notUsed("its page is missing"), "");
    EXPECT_FALSE(MissingFileLog::refusedAsItIs(path, kReader));
}

} // namespace
} // namespace tesmo::test
