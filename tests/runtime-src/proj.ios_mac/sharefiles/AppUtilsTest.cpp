/*
 * Calls AppUtils by way of the Lua bridge, as scripts do, and checks the returned text or what the
 * call did to the machine. HTTP cases talk to servers run by the test itself, while URL cases swap
 * either the opener that AppUtils calls or the launcher beneath it, so no browser starts. These
 * replacements are static state shared by all tests, so the fixture puts the defaults back after
 * each one. The folder cases use a derived fixture that moves the data home to a temporary folder
 * before any path is asked for.
 */
#include "proj.ios_mac/sharefiles/AppUtils.h"

#include "platform/linux/Clipboard.h"
#include "platform/linux/NetworkState.h"
#include "platform/linux/UrlOpener.h"
#include "platform/linux/VideoSystem.h"
#include "runtime-src/ShellTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/SelfSignedTlsServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;
using platform::NetworkState;
using platform::UrlOpener;

class AppUtilsTest : public ShellBridgeTest
{
protected:
    // The probe, options, opener and launcher are static and would outlast the test. Several are
    // lambdas that capture test locals by reference, so they must be gone before another test can
    // call them. GoogleTest runs this after a failed ASSERT in the test body as well.
    void TearDown() override
    {
        NetworkState::setProbe(nullptr);
        AppUtils::setRemoteFileSizeOptions({});
        AppUtils::setUrlOpener(nullptr);
        UrlOpener::setLauncher(nullptr);
        ShellBridgeTest::TearDown();
    }

    // The URL is pasted into a single-quoted Lua string, so it must hold no quote, backslash or
    // line break.
    std::string remoteFileSize(const std::string& url)
    {
        return evalString(L, ("return call('AppUtils', 'getRemoteFileSize', {url = '" + url + "'})").c_str());
    }

    // The URLs openUrl handed to the opener.
    std::vector<std::string> openedUrls(const std::string& luaText)
    {
        std::vector<std::string> opened;
        // The lambda refers to the local vector and stays installed after the return, so the next
        // openUrl needs a new opener first, as another call of this helper installs.
        AppUtils::setUrlOpener(
            [&](const std::string& url)
            {
                opened.push_back(url);
                return true;
            });
        runLua(L, ("call('AppUtils', 'openUrl', {url = " + luaText + "})").c_str());
        return opened;
    }
};

TEST_F(AppUtilsTest, NetStateFollowsTheProbe)
{
    NetworkState::setProbe([] { return false; });
    EXPECT_EQ(evalString(L, "return call('AppUtils', 'getNetState', nil)"), "0");
    NetworkState::setProbe([] { return true; });
    EXPECT_EQ(evalString(L, "return call('AppUtils', 'getNetState', nil)"), "1");
    // With no probe the real network state is asked, which depends on the machine, so both answers
    // are accepted.
    NetworkState::setProbe(nullptr);
    const std::string real =
        evalString(L, "local state = call('AppUtils', 'getNetState', nil) "
                      "return math.type and math.type(state) or (state % 1 == 0 and state)");
    EXPECT_TRUE(real == "0" || real == "1") << real;
}

TEST_F(AppUtilsTest, RemoteFileSizeReadsTheContentLength)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isRunning());
    LoopbackHttpServer::Reply sized;
    sized.body = std::string(12345, 'x');
    server.setReply("/file.zip", sized);
    LoopbackHttpServer::Reply unsized;
    // A reply without the header must give -1, which keeps an unknown size apart from the 0 of a
    // failed request.
    unsized.sendContentLength = false;
    server.setReply("/stream", unsized);
    LoopbackHttpServer::Reply huge;
    // The automatic header is off so that the handwritten one is the only length sent. 3221225472
    // is 3 * 2^30, above the signed 32-bit maximum of 2147483647, so a narrower integer on the way
    // would change it.
    huge.sendContentLength = false;
    huge.headers = {"Content-Length: 3221225472"};
    server.setReply("/huge.zip", huge);
    LoopbackHttpServer::Reply moved;
    moved.status = 302;
    moved.headers = {"Location: /file.zip"};
    server.setReply("/old.zip", moved);
    LoopbackHttpServer::Reply toFile;
    toFile.status = 302;
    toFile.headers = {"Location: file:///etc/passwd"};
    server.setReply("/to-file", toFile);

    EXPECT_EQ(remoteFileSize(server.url("/file.zip")), "12345");
    EXPECT_EQ(remoteFileSize(server.url("/stream")), "-1");
    // Sizes beyond 32 bits arrive whole.
    EXPECT_EQ(remoteFileSize(server.url("/huge.zip")), "3221225472");
    EXPECT_EQ(remoteFileSize(server.url("/old.zip")), "12345");
    // Redirects lead only to http and https.
    EXPECT_EQ(remoteFileSize(server.url("/to-file")), "0");

    const std::vector<LoopbackHttpServer::Request> requests = server.getRequests();
    // Five calls make six requests because /old.zip is followed to /file.zip, which lands at index
    // 4. The file: redirect adds no request beyond its own. The ASSERT guards that index.
    ASSERT_EQ(requests.size(), 6u);
    for (const LoopbackHttpServer::Request& request : requests)
        EXPECT_EQ(request.method, "HEAD");
    EXPECT_EQ(requests[4].path, "/file.zip");
}

TEST_F(AppUtilsTest, RemoteFileSizeIsZeroWithoutAnAnswer)
{
    EXPECT_EQ(remoteFileSize("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/f"),
              "0");
    ::testing::internal::CaptureStdout();
    // Other schemes give the same 0 as a refused connection. What is printed meanwhile is
    // swallowed and not checked.
    EXPECT_EQ(remoteFileSize("ftp://127.0.0.1/f"), "0");
    EXPECT_EQ(remoteFileSize("file:///etc/passwd"), "0");
    ::testing::internal::GetCapturedStdout();
}

TEST_F(AppUtilsTest, RemoteFileSizeGivesUpOnASilentServer)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isRunning());
    LoopbackHttpServer::Reply silent;
    silent.silent = true;
    server.setReply("/slow", silent);
    network::CurlOptions options;
    options.connectTimeout = std::chrono::milliseconds(1000);
    // The server takes the request and never answers, so connecting succeeds and the total timeout
    // is what ends the wait.
    options.totalTimeout = std::chrono::milliseconds(1000);
    AppUtils::setRemoteFileSizeOptions(options);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(remoteFileSize(server.url("/slow")), "0");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the call really waited, with 100 ms of slack for timers; the
    // upper one is wide enough for a slow machine. The single request below shows that there was
    // no retry.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_EQ(server.getRequests().size(), 1u);
}

TEST_F(AppUtilsTest, RemoteFileSizeRefusesAnUntrustedCertificate)
{
    SelfSignedTlsServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no TLS test server: " << server.getProblem();
    // A self-signed certificate chains to no known authority, so the handshake fails and the
    // caller sees the same 0 as for no answer.
    EXPECT_EQ(remoteFileSize(server.url("/file.zip")), "0");
}

TEST_F(AppUtilsTest, OpenUrlEscapesOnlyWhatAUrlMayNotHold)
{
    // Each pair is a Lua literal, quotes included, and the URL expected from it. A percent sign
    // stays when two hex digits follow and otherwise becomes %25, so %zz%4 turns into %25zz%254.
    // The doubled backslashes leave Lua the decimal escapes \195\188, the bytes C3 BC.
    const std::pair<const char*, const char*> cases[] = {
        {"'a b'", "a%20b"},
        {"'http://example.com/a b?q=x y#top'", "http://example.com/a%20b?q=x%20y#top"},
        {"'http://example.com/a%20b'", "http://example.com/a%20b"},
        {"'http://example.com/100%'", "http://example.com/100%25"},
        {"'http://example.com/%zz%4'", "http://example.com/%25zz%254"},
        {"'http://example.com/\\195\\188ber'", "http://example.com/%C3%BCber"},
        {"'http://example.com/<\"{|}>'", "http://example.com/%3C%22%7B%7C%7D%3E"},
        {"'https://example.com/p;a=1&b=[2]+(3)*!$,~'", "https://example.com/p;a=1&b=[2]+(3)*!$,~"},
    };
    // Comparing with a one-element vector also checks that the opener ran exactly once.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(openedUrls(text), std::vector<std::string>{expected}) << text;
}

TEST_F(AppUtilsTest, OpenUrlStartsTheOpenerOnlyForWebAddresses)
{
    std::vector<std::vector<std::string>> launched;
    // Only the lowest step is replaced here, so the check of the address runs as in the shell. The
    // program and the URL arrive as separate arguments.
    UrlOpener::setLauncher(
        [&](const std::vector<std::string>& arguments)
        {
            launched.push_back(arguments);
            return true;
        });
    runLua(L, "call('AppUtils', 'openUrl', {url = 'http://example.com/a b'})");
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "http://example.com/a%20b"}));

    for (const char* refused : {"file:///etc/passwd", "a b", "javascript:alert(1)", "--help", ""})
    {
        ::testing::internal::CaptureStdout();
        runLua(L, (std::string("call('AppUtils', 'openUrl', {url = '") + refused + "'})").c_str());
        const std::string output = ::testing::internal::GetCapturedStdout();
        // Each refusal prints exactly one line. An address such as --help would otherwise reach
        // xdg-open as an option.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << refused << ": " << output;
    }
    EXPECT_EQ(launched.size(), 1u);
}

class AppUtilsTmpDirTest : public AppUtilsTest
{
protected:
    void SetUp() override
    {
        AppUtilsTest::SetUp();
        // Set before the path is asked for, so that the folder these tests fill and delete lies in
        // the temporary data home.
        _settings.set("XDG_DATA_HOME", _dataHome.path());
        _tmpDir = AppUtils::getTmpDirPath();
    }

    testing::TempFolder _dataHome;
    // Holds the targets of symbolic links, which must survive the deletion.
    testing::TempFolder _outside;
    std::string _tmpDir;
};

TEST_F(AppUtilsTmpDirTest, DeleteTmpDirRemovesTheDownloadFolderOnly)
{
    EXPECT_EQ(_tmpDir, FileUtils::getInstance()->getWritablePath() + "tmpdir");
    testing::writeBytes(_tmpDir + "/a/b/c.txt", "c");
    testing::writeBytes(_tmpDir + "/top.txt", "t");
    testing::writeBytes(_outside / "keep/kept.txt", "k");
    // Both links lead out of the tree. A deletion that followed them would remove kept.txt.
    fs::create_directory_symlink(_outside / "keep", _tmpDir + "/a/link-to-dir");
    fs::create_symlink(_outside / "keep/kept.txt", _tmpDir + "/link-to-file");
    testing::writeBytes(FileUtils::getInstance()->getWritablePath() + "sibling.txt", "s");

    runLua(L, "call('AppUtils', 'deleteTmpDir', nil)");
    EXPECT_FALSE(fs::exists(fs::symlink_status(_tmpDir)));
    EXPECT_EQ(testing::readBytes(_outside / "keep/kept.txt"), "k");
    EXPECT_TRUE(fs::exists(FileUtils::getInstance()->getWritablePath() + "sibling.txt"));

    // A missing folder is no error.
    runLua(L, "call('AppUtils', 'deleteTmpDir', nil)");
}

TEST_F(AppUtilsTmpDirTest, ATmpDirThatIsALinkLosesOnlyTheLink)
{
    testing::writeBytes(_outside / "target/file.txt", "f");
    fs::create_directories(fs::path(_tmpDir).parent_path());
    fs::create_directory_symlink(_outside / "target", _tmpDir);
    runLua(L, "call('AppUtils', 'deleteTmpDir', nil)");
    // symlink_status looks at the link itself; plain exists would follow it and report a dangling
    // link as missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(_tmpDir)));
    EXPECT_EQ(testing::readBytes(_outside / "target/file.txt"), "f");
}

TEST_F(AppUtilsTest, ClipTextIsNilWhenTheClipboardIsEmpty)
{
    ASSERT_TRUE(platform::VideoSystem::start(false));
    ASSERT_TRUE(platform::Clipboard::setText("h\xC3\xA9llo"));
    EXPECT_EQ(evalString(L, "return call('AppUtils', 'getClipText', nil)"), "h\xC3\xA9llo");
    ASSERT_TRUE(platform::Clipboard::setText(""));
    // An empty clipboard gives nil and not an empty string; tostring turns it into text that can
    // be compared.
    EXPECT_EQ(evalString(L, "return tostring(call('AppUtils', 'getClipText', nil))"), "nil");
    EXPECT_EQ(evalString(L, "return tostring(call('AppUtils', 'callUpdate', {1}))"), "nil");
}

} // namespace
} // namespace tesmo::test
