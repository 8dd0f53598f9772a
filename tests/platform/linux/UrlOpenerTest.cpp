/*
 * Tests which URLs may be opened and how an accepted one is handed to the desktop's xdg-open
 * command. The launch tests put a small script of that name at the front of PATH; open() starts it
 * detached, the script records its argument in a file, and the test polls for that file. The last
 * test replaces the launcher with a callback instead and looks at the argument vector directly,
 * without starting a process.
 */
#include "platform/linux/UrlOpener.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

using tesmo::platform::UrlOpener;
namespace fs = std::filesystem;

TEST(UrlOpener, AcceptsOnlyWebAddresses)
{
    // Only http and https pass, in upper or lower case, and something must follow the slashes.
    // Spaces, control characters and overlong text are refused anywhere in the URL. The explicit
    // length of 11 keeps the zero byte in the string; built from the literal alone, it would end
    // before that byte and be an acceptable URL.
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com/a?b=c#d", true},
        {"HTTP://example.com/", true},
        {"http://127.0.0.1:8080/x", true},
        {"mailto:someone@example.com", false},
        {"itms-apps://itunes.apple.com/app/id1", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"", false},
        {"example.com", false},
        {"://nothing", false},
        {"http:", false},
        {"1http://x", false},
        {"ht tp://x", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {std::string("https://x/\0y", 11), false},
        {"https://" + std::string(9000, 'a'), false},
    };
    for (const auto& [url, openable] : cases)
        EXPECT_EQ(UrlOpener::isOpenableUrl(url), openable) << testing::PrintToString(url);
}

// A stand-in opener on PATH that writes down the URL it was given.
class UrlOpenerLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folders.
        folder = fs::temp_directory_path() / ("tesmo-url-opener-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        record = folder / "opened.txt";
        fs::path opener = folder / "xdg-open";
        // The script writes to a second file and then renames it. waitForRecord only checks that
        // the record exists, so the record must appear complete; written directly, it could be
        // read while still empty.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (folder / "partial").string()
                              << "'\nmv '" << (folder / "partial").string() << "' '" << record.string()
                              << "'\n";
        // A newly written file has no execute permission, and the PATH search passes over files
        // that can't be executed.
        fs::permissions(opener, fs::perms::owner_all);
        // The folder goes first so that the script is found before an installed xdg-open. The old
        // value stays behind it because the script itself needs to find mv.
        environment.set("PATH", folder.string() + ":" + std::getenv("PATH"));
    }

    void TearDown() override { fs::remove_all(folder); }

    // The recorded URL once the opener has run; it runs detached, so this waits
    // for it, at most a few seconds.
    std::string waitForRecord()
    {
        // 100 waits of 50 ms give the opener up to 5 seconds. If it never runs, the stream fails
        // to open and the result is an empty string.
        for (int attempt = 0; attempt < 100 && !fs::exists(record); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    fs::path record;
    tesmo::test::ScopedEnvironment environment;
};

TEST_F(UrlOpenerLaunch, HandsTheUrlToTheDesktopOpener)
{
    const std::string url = "https://example.com/path?q=1&r=%20";
    ASSERT_TRUE(UrlOpener::open(url));
    EXPECT_EQ(waitForRecord(), url);
}

// The URL reaches the opener as one argument, untouched by any shell.
TEST_F(UrlOpenerLaunch, ShellCharactersReachTheOpenerLiterally)
{
    const std::string url = "https://example.com/?q=$(touch${IFS}pwned)&r=`id`;ls|cat>'x'";
    ASSERT_TRUE(UrlOpener::open(url));
    EXPECT_EQ(waitForRecord(), url);
    // A shell expanding the URL would have run the touch command and left this file in the working
    // directory.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(UrlOpenerLaunch, DoesNotLaunchForTextThatIsNoWebAddress)
{
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(UrlOpener::open("-not a url"));
    EXPECT_FALSE(UrlOpener::open("file:///etc/passwd"));
    const std::string output = ::testing::internal::GetCapturedStdout();
    // One line of output is expected for each refused URL.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    // A launch would be detached and finish later, so checking for the record at once could miss
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record));
}

TEST(UrlOpener, AnInjectedLauncherGetsTheArgumentVector)
{
    std::vector<std::vector<std::string>> launched;
    UrlOpener::setLauncher(
        [&](const std::vector<std::string>& arguments)
        {
            launched.push_back(arguments);
            // Returning false stands for a failed launch, which open() has to pass on to its
            // caller.
            return false;
        });
    EXPECT_FALSE(UrlOpener::open("https://example.com/"));
    // The callback refers to a local variable, so it must be removed before the test returns, or a
    // later open() would use a dangling reference.
    UrlOpener::setLauncher(nullptr);
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com/"}}));
}

} // namespace
