// Scripts drive the hot updater through "cc.AssetsManager" and hear it through setDelegate.

#include "scripting/BindingTestSupport.h"

#include "core/Scheduler.h"
#include "extensions/AssetsManager.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"

#include <minizip/zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tesmo::test
{
namespace
{

// Checks the updater's script class end to end: Lua chunks build managers and a loopback HTTP
// server answers them. SetUp publishes the two server addresses and a storage path as the Lua
// globals package, version and storage, which the network tests hand to the managers they make. A
// test sets the server's replies first, starts a check or an update from a script, and then calls
// pumpUntil, which steps the scheduler until the script's own record of events meets a condition.
// The helper here makes the zip bytes that the server hands out as the package.
std::string assetsBindingPackage(const std::string& name, const std::string& content)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tesmo-binding-package.zip").string();
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    // The null and zero pairs mean no extra fields and no entry comment. The final 0 leaves zip64
    // sizes out of the entry, which is enough below 4 GiB.
    zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(archive);
    // Closing writes the archive's central directory, so the file is not a readable zip until this
    // has run; the bytes are read back only after it.
    zipClose(archive, nullptr);
    // Binary mode keeps the platform from translating line ends inside the compressed data.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);
    return bytes.str();
}

class AssetsManagerBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        _settings.set(extension::AssetsManager::kAllowHttpSetting, "1");
        // The running test's name is part of the path, so one test does not find a version another
        // has stored. The closing slash matters to the cleanup at the end of the last test.
        _storage = FileUtils::getInstance()->getWritablePath() + "script-updates-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // The values are pasted between single quotes in a Lua chunk, so they must hold no quote
        // or backslash.
        run("package = '" + _server.url("/package.zip") + "'; version = '" + _server.url("/version") +
            "'; storage = '" + _storage + "'");
    }

    // Takes a Lua expression, not a statement, since "return " is put before it. Its result is
    // compared as text with "true", so a merely truthy value such as 1 keeps the loop waiting
    // until it gives up after ten seconds.
    bool pumpUntil(const std::string& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (eval("return " + condition) != "true")
        {
            // Looked at only after the condition has failed, so a condition met late still counts
            // as met.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            director->getScheduler()->update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    ScopedEnvironment _settings;
    LoopbackHttpServer _server;
    std::string _storage;
};

TEST_F(AssetsManagerBindingsTest, TheClassHoldsItsFunctionsAndSetDelegate)
{
    // A missing member has type "nil", so the comparison fails and the message gives its name.
    for (const char* name :
         {"new", "create", "getPackageUrl", "getVersionFileUrl", "getStoragePath", "getVersion", "keyOfVersion",
          "keyOfDownloadedVersion", "getAssetsManagerLog", "setPackageUrl", "setVersionFileUrl", "setStoragePath",
          "getConnectionTimeout", "setConnectionTimeout", "checkUpdate", "update", "deleteVersion", "setDelegate"})
        EXPECT_EQ(eval(std::string("return type(cc.AssetsManager.") + name + ")"), "function") << name;
}

TEST_F(AssetsManagerBindingsTest, NewAndCreateTakeTheirArgumentsAsTheUpdaterDoes)
{
    // The storage path gains a closing slash, 's' to 's/', while an empty one stays empty, as the
    // next check shows.
    EXPECT_EQ(eval("local m = cc.AssetsManager:new('p', 'v', 's') "
                   "return m:getPackageUrl() .. '|' .. m:getVersionFileUrl() .. '|' .. m:getStoragePath()"),
              "p|v|s/");
    EXPECT_EQ(eval("local m = cc.AssetsManager:new() return m:getPackageUrl() .. '|' .. m:getStoragePath()"), "|");
    EXPECT_EQ(eval("return cc.AssetsManager:new('p', 7):getVersionFileUrl()"), "7");
    // A refused call returns no value at all, which select('#', ...) reports as 0; a returned nil
    // would count as 1.
    EXPECT_EQ(eval("return select('#', cc.AssetsManager:new({}))"), "0");
    EXPECT_EQ(eval("return tolua.type(cc.AssetsManager:create('p', 'v', 's', nil, nil, nil))"), "cc.AssetsManager");
    // Five and seven arguments miss the required six; the other rows put a table or a boolean
    // where text is needed.
    const char* refused[] = {
        "cc.AssetsManager:create('p', 'v', 's', nil, nil)",
        "cc.AssetsManager:create('p', 'v', 's', nil, nil, nil, nil)",
        "cc.AssetsManager:create({}, 'v', 's', nil, nil, nil)",
        "cc.AssetsManager:create('p', {}, 's', nil, nil, nil)",
        "cc.AssetsManager:create('p', 'v', true, nil, nil, nil)",
    };
    for (const char* call : refused)
        EXPECT_EQ(eval(std::string("return select('#', ") + call + ")"), "0") << call;
    EXPECT_EQ(eval("local m = cc.AssetsManager:new('https://updates.invalid/p1.zip') return m:keyOfVersion()"),
              "current-version-code245120028");
    run("m = cc.AssetsManager:new() m:setConnectionTimeout(7)");
    EXPECT_EQ(eval("return m:getConnectionTimeout()"), "7");
}

TEST_F(AssetsManagerBindingsTest, TheLogIsOneTextForEveryManagerAndANewManagerEmptiesIt)
{
    _server.setReply("/version", {404, {}, "missing"});
    // Manager b is made before the check, because making it afterwards would empty the log. The
    // log is read with no pump between, so the failure has to be recorded before checkUpdate
    // returns.
    run("a = cc.AssetsManager:new(package, version, storage) b = cc.AssetsManager:new() a:checkUpdate()");
    EXPECT_NE(eval("return a:getAssetsManagerLog()").find("get version code http error code is 0/404"),
              std::string::npos);
    EXPECT_EQ(eval("return a:getAssetsManagerLog() == b:getAssetsManagerLog()"), "true");
    run("cc.AssetsManager:new()");
    EXPECT_EQ(eval("return a:getAssetsManagerLog()"), "");
}

TEST_F(AssetsManagerBindingsTest, HandlersHearProgressSuccessAndErrors)
{
    _server.setReply("/version", {200, {}, "script-1"});
    _server.setReply("/package.zip", {200, {}, assetsBindingPackage("s.txt", std::string(300000, 's'))});
    // Kinds 0, 1 and 2 record progress, success and error codes; kinds 3 and -1 must be ignored
    // without replacing any of them. The success handler records its argument count, so 's0' means
    // it was called with none.
    run("m = cc.AssetsManager:new(package, version, storage) heard = {} "
        "m:setDelegate(function(p) heard[#heard + 1] = 'p' .. p end, 0) "
        "m:setDelegate(function(...) heard[#heard + 1] = 's' .. select('#', ...) end, 1) "
        "m:setDelegate(function(code) heard[#heard + 1] = 'e' .. code end, 2) "
        "m:setDelegate(function() heard[#heard + 1] = 'never' end, 3) "
        "m:setDelegate(function() heard[#heard + 1] = 'never' end, -1) "
        "m:update()");
    ASSERT_TRUE(pumpUntil("heard[#heard] == 's0'")) << eval("return table.concat(heard, ',')");
    EXPECT_EQ(eval("for _, h in ipairs(heard) do if h == 'never' then return false end end return true"), "true");
    EXPECT_EQ(eval("return heard[#heard - 1]"), "p100");
    EXPECT_EQ(eval("return m:getVersion()"), "script-1");
    // The server still offers script-1, the version just stored, so this check reports error 2
    // instead of success.
    run("heard = {} m:checkUpdate()");
    ASSERT_TRUE(pumpUntil("heard[1] ~= nil"));
    EXPECT_EQ(eval("return heard[1]"), "e2");
    // The manager's own user object stays the script's.
    run("m:setUserObject(cc.Node:create()) heard = {} m:checkUpdate()");
    // The handlers still answer after the user object was replaced, so they cannot depend on it.
    ASSERT_TRUE(pumpUntil("heard[1] ~= nil"));
    EXPECT_EQ(eval("return heard[1]"), "e2");
    // The manager is let go before its directories are deleted.
    run("m = nil collectgarbage()");
    std::filesystem::remove_all(_storage);
    // The slash is cut off first, so "name/" leads to the sibling "name.work" rather than to a
    // ".work" inside the storage directory.
    std::filesystem::remove_all(_storage.substr(0, _storage.size() - 1) + ".work");
}

} // namespace
} // namespace tesmo::test
