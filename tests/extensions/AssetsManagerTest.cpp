#include "extensions/AssetsManagerFixtures.h"

#include "extensions/InstalledVersionFile.h"
#include "extensions/UpdateInstallFolders.h"
#include "support/SelfSignedTlsServer.h"
#include "support/TestCertificateAuthority.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace tesmo::test::hotupdate
{
namespace
{

using extension::AssetsManager;
namespace fs = std::filesystem;

using AssetsManagerTest = HotUpdateFixture;

std::string storedString(const std::string& key)
{
    return UserDefault::getInstance()->getStringForKey(key.c_str());
}

// The storage folder's parent without what the update itself owns or writes (the preferences).
std::map<std::string, std::string> surroundings(const std::string& parent, const std::string& storage)
{
    const std::string own = fs::path(storage).parent_path().filename().string();
    auto files = snapshot(parent);
    std::erase_if(files, [&](const auto& entry)
                  { return entry.first.rfind(".preferences", 0) == 0 || entry.first.rfind(own, 0) == 0; });
    return files;
}

bool logHas(const AssetsManager* manager, const std::string& text)
{
    return manager->getAssetsManagerLog().find(text) != std::string::npos;
}

TEST(AssetsManagerKeysTest, KeysKeepTheirStoredForm)
{
    AssetsManager first("https://updates.invalid/p1.zip", "", "");
    EXPECT_EQ(first.keyOfVersion(), "current-version-code245120028");
    AssetsManager second("https://updates.invalid/p2.zip", "", "");
    EXPECT_EQ(second.keyOfVersion(), "current-version-code-1853393774");
    EXPECT_EQ(second.keyOfDownloadedVersion(), "downloaded-version-code-1853393774");
    AssetsManager same("https://updates.invalid/p2.zip", "", "");
    EXPECT_EQ(same.keyOfVersion(), second.keyOfVersion());
}

TEST(AssetsManagerKeysTest, ConstructionTakesNullAsEmptyAndEndsStoragePathsWithASlash)
{
    AssetsManager empty;
    EXPECT_STREQ(empty.getPackageUrl(), "");
    EXPECT_STREQ(empty.getVersionFileUrl(), "");
    EXPECT_STREQ(empty.getStoragePath(), "");
    AssetsManager plain("p", nullptr, "/some/where");
    EXPECT_STREQ(plain.getStoragePath(), "/some/where/");
    plain.setStoragePath("/else/");
    EXPECT_STREQ(plain.getStoragePath(), "/else/");
    plain.setStoragePath("");
    EXPECT_STREQ(plain.getStoragePath(), "");
    EXPECT_EQ(plain.getConnectionTimeout(), 0u);
    // Without a version file the check ends at once, and a new manager empties the shared log.
    EXPECT_FALSE(plain.checkUpdate());
    AssetsManager other("p", "v", "");
    EXPECT_EQ(other.getAssetsManagerLog(), "");
}

// The install opens the folder it made by its path: a path that ends in a link, even one to a
// folder, is not a folder it made.
TEST(UpdateInstallFoldersTest, MakingFoldersAcceptsOnlyARealFolderAtTheEnd)
{
    const fs::path root = fs::temp_directory_path() / "tesmo-make-folders";
    fs::remove_all(root);
    fs::create_directories(root / "real");
    std::ofstream(root / "file") << "x";
    fs::create_directory_symlink(root / "real", root / "folder-link");
    fs::create_symlink(root / "nowhere", root / "dangling");
    const struct
    {
        const char* path;
        bool made;
    } cases[] = {
        {"new/a/b", true}, {"real", true},      {"real/", true},        {"file", false},
        {"file/a", false}, {"dangling", false}, {"folder-link", false}, {"folder-link/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extension::UpdateInstallFolders::makeFolders((root / c.path).string()), c.made) << c.path;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(root / "new/a/b")));
    EXPECT_TRUE(fs::is_empty(root / "real"));
    fs::remove_all(root);
}

TEST_F(AssetsManagerTest, InstallsAPackageAheadOfTheShippedFilesAndKeepsEarlierFiles)
{
    serve("1", makePackage({{"a/b/c.png", "picture"}, {"top.txt", "one"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    EXPECT_EQ(_delegate.successes, 1);
    EXPECT_TRUE(_delegate.errors.empty());
    EXPECT_EQ(readWhole(_storage + "a/b/c.png"), "picture");
    EXPECT_EQ(readWhole(_storage + "top.txt"), "one");
    EXPECT_TRUE(logHas(manager, "create directory " + _storage + "a"));
    EXPECT_TRUE(logHas(manager, "create directory " + _storage + "a/b"));
    EXPECT_TRUE(logHas(manager, "start uncompressing"));
    EXPECT_TRUE(logHas(manager, "end uncompressing"));
    EXPECT_EQ(storedString(manager->keyOfVersion()), "1");
    EXPECT_EQ(manager->getVersion(), "1");
    EXPECT_EQ(storedString(manager->keyOfDownloadedVersion()), "");
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().front(), _storage);
    EXPECT_FALSE(fs::exists(folderWithSuffix(".staging")));
    EXPECT_FALSE(fs::exists(folderWithSuffix(".work") + "/" + AssetsManager::kPackageFileName));

    // An incremental package replaces one file; the other stays, and a reader of the old file
    // keeps seeing the old content (files are replaced, never written into).
    const int oldTop = ::open((_storage + "top.txt").c_str(), O_RDONLY);
    serve("2", makePackage({{"top.txt", "two"}}));
    runUpdate(manager);
    EXPECT_EQ(_delegate.successes, 1);
    EXPECT_EQ(readWhole(_storage + "top.txt"), "two");
    EXPECT_EQ(readWhole(_storage + "a/b/c.png"), "picture");
    char buffer[8] = {};
    EXPECT_EQ(::pread(oldTop, buffer, sizeof(buffer), 0), 3);
    EXPECT_STREQ(buffer, "one");
    ::close(oldTop);
}

// The real road: https only, verified against the configured authority.
TEST_F(AssetsManagerTest, InstallsOverVerifiedHttps)
{
    TestCertificateAuthority authority;
    if (!authority.isReady())
        GTEST_SKIP() << authority.getProblem();
    const auto issued = authority.issue("IP:127.0.0.1");
    const fs::path served = fs::temp_directory_path() / "tesmo-served-update";
    fs::create_directories(served);
    std::ofstream(served / "version", std::ios::binary) << "tls-1";
    std::ofstream(served / "package.zip", std::ios::binary) << makePackage({{"secure.txt", "over tls"}});
    SelfSignedTlsServer server(issued.certificatePath, issued.keyPath, served.string());
    if (!server.isRunning())
        GTEST_SKIP() << server.getProblem();
    _settings.unset(AssetsManager::kAllowHttpSetting);
    _settings.set("TESMO_CA_BUNDLE", authority.getCaPath());
    AssetsManager* manager = makeManager();
    manager->setPackageUrl(server.url("/package.zip").c_str());
    manager->setVersionFileUrl(server.url("/version").c_str());
    runUpdate(manager);
    EXPECT_EQ(_delegate.successes, 1) << manager->getAssetsManagerLog();
    EXPECT_EQ(readWhole(_storage + "secure.txt"), "over tls");

    // Without the authority the peer is refused.
    _settings.unset("TESMO_CA_BUNDLE");
    manager->deleteVersion();
    runUpdate(manager);
    EXPECT_EQ(_delegate.errors, std::vector<int>{1});
    fs::remove_all(served);
}

TEST_F(AssetsManagerTest, TheSameVersionGivesNoNewVersionAndKeepsTheStoragePathFirstOnce)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1);
    for (int round = 0; round < 3; ++round)
    {
        _delegate = RecordingUpdateDelegate();
        EXPECT_FALSE(manager->checkUpdate());
        EXPECT_TRUE(_delegate.errors.empty()) << "reported during the call";
        ASSERT_TRUE(runFramesUntil([&] { return _delegate.finished(); }));
        EXPECT_EQ(_delegate.errors, std::vector<int>{2});
    }
    const auto& paths = FileUtils::getInstance()->getSearchPaths();
    EXPECT_EQ(paths.front(), _storage);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), _storage), 1);

    // The whole body counts, line end included.
    serve("1\n", makePackage({{"f.txt", "y"}}));
    EXPECT_TRUE(manager->checkUpdate());
}

// The package of an interrupted run waits in the work folder under the downloaded-version key.
TEST_F(AssetsManagerTest, APackageDownloadedEarlierIsInstalledWithoutDownloadingAgain)
{
    serve("7", "never fetched");
    AssetsManager* manager = makeManager();
    fs::create_directories(folderWithSuffix(".work"));
    std::ofstream(folderWithSuffix(".work") + "/" + AssetsManager::kPackageFileName, std::ios::binary)
        << makePackage({{"r.txt", "resumed"}});
    UserDefault::getInstance()->setStringForKey(manager->keyOfDownloadedVersion().c_str(), "7");
    runUpdate(manager);
    EXPECT_EQ(_delegate.successes, 1) << manager->getAssetsManagerLog();
    EXPECT_EQ(packageRequests(), 0u);
    EXPECT_EQ(readWhole(_storage + "r.txt"), "resumed");
    EXPECT_EQ(storedString(manager->keyOfDownloadedVersion()), "");
}

TEST_F(AssetsManagerTest, FailuresOfTheRequestsGiveTheirCodes)
{
    AssetsManager* manager = makeManager();
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        int code;
        const char* logLine;
    };
    LoopbackHttpServer::Reply missing{404, {}, "no"};
    const Case cases[] = {
        {"version 404", [&] { _server.setReply("/version", missing); }, 4,
         "get version code http error code is 0/404"},
        {"package 404",
         [&]
         {
             _server.setReply("/version", {200, {}, "v404"});
             _server.setReply("/package.zip", missing);
         },
         4, "download package code http error code is 0/404"},
        {"version over 64 KiB",
         [&] {
             _server.setReply("/version", {200, {}, std::string(64 * 1024 + 1, 'v')});
         },
         1, nullptr},
        {"package over its cap",
         [&]
         {
             serve("big", makePackage({{"f.txt", std::string(4096, 'f')}}));
             _settings.set(AssetsManager::kMaxPackageBytesSetting, "100");
         },
         1, nullptr},
    };
    for (const Case& failure : cases)
    {
        SCOPED_TRACE(failure.name);
        failure.arrange();
        runUpdate(manager);
        EXPECT_EQ(_delegate.errors, std::vector<int>{failure.code});
        EXPECT_EQ(_delegate.successes, 0);
        if (failure.logLine != nullptr)
        {
            EXPECT_TRUE(logHas(manager, failure.logLine)) << manager->getAssetsManagerLog();
        }
        EXPECT_EQ(storedString(manager->keyOfVersion()), "");
    }
}

TEST_F(AssetsManagerTest, UpdatesThatCannotStartEndWithoutTouchingAnything)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    // No package URL: the call ends, nothing is reported or fetched.
    AssetsManager* noPackage = makeManager();
    noPackage->setPackageUrl("");
    noPackage->update();
    runFrames(5);
    EXPECT_FALSE(_delegate.finished());
    EXPECT_TRUE(_server.getRequests().empty());

    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // A folder link below the writable folder that leads out of it.
    const fs::path outside = fs::temp_directory_path() / "tesmo-update-outside";
    const std::string link = folderWithSuffix("-link");
    fs::remove(link);
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, link);
    const struct
    {
        const char* name;
        std::string storage;
        int code;
    } cases[] = {
        {"relative", "s/", 0},
        {"outside the writable folder", fs::temp_directory_path().string() + "/elsewhere/", 0},
        {"the preferences", writable + ".preferences/", 0},
        {"inside the preferences", writable + ".preferences/x/", 0},
        {"with dots", writable + "a/../b/", 0},
        {"through a link leading out", link + "/updates/", 0},
        {"a link leading out", link + "/", 0},
    };
    for (const auto& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        AssetsManager* manager = makeManager();
        manager->setStoragePath(refused.storage.c_str());
        runUpdate(manager);
        EXPECT_EQ(_delegate.errors, std::vector<int>{refused.code});
        EXPECT_EQ(packageRequests(), 0u);
        const auto& paths = FileUtils::getInstance()->getSearchPaths();
        EXPECT_EQ(std::count(paths.begin(), paths.end(), manager->getStoragePath()), 0);
    }
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing was unpacked through the link";
    fs::remove(link);
    fs::remove_all(outside);

    // http without the deployment setting, and other schemes: network error.
    _settings.unset(AssetsManager::kAllowHttpSetting);
    AssetsManager* plainHttp = makeManager();
    runUpdate(plainHttp);
    EXPECT_EQ(_delegate.errors, std::vector<int>{1});
    AssetsManager* ftp = makeManager();
    ftp->setVersionFileUrl("ftp://127.0.0.1/version");
    runUpdate(ftp);
    EXPECT_EQ(_delegate.errors, std::vector<int>{1});
    EXPECT_EQ(packageRequests(), 0u);
}

// The storage path changed while the update ran: the folder installed into goes in front of the
// search paths, not the new one.
TEST_F(AssetsManagerTest, TheSearchPathFollowsTheFolderInstalledInto)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    AssetsManager* manager = makeManager();
    const std::string other = folderWithSuffix("-other") + "/";
    _delegate = RecordingUpdateDelegate();
    manager->update();
    manager->setStoragePath(other.c_str());
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.finished() && !manager->isUpdating(); }));
    runFrames(3);
    EXPECT_EQ(_delegate.successes, 1) << manager->getAssetsManagerLog();
    EXPECT_EQ(readWhole(_storage + "f.txt"), "x");
    const auto& paths = FileUtils::getInstance()->getSearchPaths();
    EXPECT_EQ(paths.front(), _storage);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), other), 0);
}

// The client ended after the new folder became live and before the main thread recorded its
// version: the version file inside the folder tells the next check, which finds no new version
// instead of failing to unpack a package already gone and downloading it again.
TEST_F(AssetsManagerTest, AnInstallWhoseRecordWasLostIsReadBackFromItsFolder)
{
    serve("1", makePackage({{"f.txt", "one"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    serve("2", makePackage({{"f.txt", "two"}}));
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1) << manager->getAssetsManagerLog();
    EXPECT_EQ(readWhole(_storage + extension::InstalledVersionFile::kFileName),
              manager->keyOfVersion() + "\n2");

    UserDefault::getInstance()->setStringForKey(manager->keyOfVersion().c_str(), "1");
    UserDefault::getInstance()->setStringForKey(manager->keyOfDownloadedVersion().c_str(), "2");
    UserDefault::getInstance()->flush();
    const size_t requests = packageRequests();
    runUpdate(manager);
    EXPECT_EQ(_delegate.errors, std::vector<int>{2}) << manager->getAssetsManagerLog();
    EXPECT_EQ(packageRequests(), requests);
    EXPECT_EQ(storedString(manager->keyOfVersion()), "2");
    EXPECT_EQ(storedString(manager->keyOfDownloadedVersion()), "");
    EXPECT_EQ(readWhole(_storage + "f.txt"), "two");

    // Deleting the version drops the folder's record too: the next check finds a new version.
    manager->deleteVersion();
    EXPECT_EQ(manager->getVersion(), "");
    EXPECT_TRUE(manager->checkUpdate());
}

// Refused URLs are logged with scheme, host and path: no user, password, query or fragment. The
// updater's log and the engine's say why they are refused and, for plain http, how a test server
// is allowed.
TEST_F(AssetsManagerTest, RefusedUrlsAreLoggedWithWhyAndWithoutTheirSecrets)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    const std::string plainHttp = "http://user:hunter2@127.0.0.1:1/version?token=secret#part";
    const std::string httpReason = "plain http is not allowed; the deployment setting "
                                   "TESMO_UPDATE_ALLOW_HTTP=1 allows it, on test servers only";
    const struct
    {
        const char* name;
        bool allowHttp;
        std::string versionUrl;
        std::string packageUrl;
        std::string updaterLine;
        std::string engineLine;
    } cases[] = {
        {"plain http version file", false, plainHttp, "",
         "refused version file http://127.0.0.1:1/version: " + httpReason,
         "tesmo: AssetsManager: the version file \"http://127.0.0.1:1/version\" is refused: " + httpReason +
             "\n"},
        {"another scheme's version file", false, "gopher://user:hunter2@127.0.0.1/v?token=secret", "",
         "refused version file gopher://127.0.0.1/v: only https addresses are fetched",
         "tesmo: AssetsManager: the version file \"gopher://127.0.0.1/v\" is refused: only https addresses "
         "are "
         "fetched\n"},
        {"another scheme's package, http allowed", true, "",
         "ftp://user:hunter2@127.0.0.1/p.zip?token=secret#part",
         "refused package ftp://127.0.0.1/p.zip: only http and https addresses are fetched",
         "tesmo: AssetsManager: the package \"ftp://127.0.0.1/p.zip\" is refused: only http and https "
         "addresses "
         "are fetched\n"},
    };
    for (const auto& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        if (refused.allowHttp)
            _settings.set(AssetsManager::kAllowHttpSetting, "1");
        else
            _settings.unset(AssetsManager::kAllowHttpSetting);
        AssetsManager* manager = makeManager(); // a new manager empties the shared log
        if (!refused.versionUrl.empty())
            manager->setVersionFileUrl(refused.versionUrl.c_str());
        if (!refused.packageUrl.empty())
            manager->setPackageUrl(refused.packageUrl.c_str());
        ::testing::internal::CaptureStdout();
        runUpdate(manager);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(_delegate.errors, std::vector<int>{1});
        const std::string updaterLog = manager->getAssetsManagerLog();
        EXPECT_NE(updaterLog.find(refused.updaterLine), std::string::npos) << updaterLog;
        EXPECT_EQ(logged, refused.engineLine);
        for (const std::string& log : {updaterLog, logged})
        {
            EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
            EXPECT_EQ(log.find("secret"), std::string::npos) << log;
        }
    }
    EXPECT_EQ(packageRequests(), 0u);
}

// A check that finds the installed version says so in one line of the engine's log, with the
// address (without its secrets) and the version, kept on its line; the delegate still hears error 2.
TEST_F(AssetsManagerTest, ACheckFindingNoNewVersionSaysSoInOneLine)
{
    serve("1\n", makePackage({{"f.txt", "x"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1) << manager->getAssetsManagerLog();
    _server.setReply("/version?token=secret", {200, {}, "1\n"});
    const std::string port = _server.url("").substr(std::string("http://127.0.0.1:").size());
    manager->setVersionFileUrl(("http://user:hunter2@127.0.0.1:" + port + "/version?token=secret").c_str());
    for (int check = 0; check < 2; ++check)
    {
        _delegate = RecordingUpdateDelegate();
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(manager->checkUpdate());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tesmo: AssetsManager: no new version at " +
                                                                _server.url("/version") +
                                                                " (version \"1?\")\n");
        ASSERT_TRUE(runFramesUntil([&] { return _delegate.finished(); }));
        EXPECT_EQ(_delegate.errors, std::vector<int>{2});
    }
    // A new version says nothing.
    _server.setReply("/version?token=secret", {200, {}, "2"});
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(manager->checkUpdate());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(AssetsManagerTest, AnotherUpdateOfTheSameFolderGetsErrorZero)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    fs::create_directories(folderWithSuffix(".work"));
    const int lock = ::open(folderWithSuffix(".work").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    EXPECT_EQ(_delegate.errors, std::vector<int>{0});
    ::close(lock);
    runUpdate(manager);
    EXPECT_EQ(_delegate.successes, 1);
}

TEST_F(AssetsManagerTest, AnUpdateUnderWayIgnoresUpdatesAndChecks)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    LoopbackHttpServer::Reply slow;
    slow.silent = true;
    _server.setReply("/package.zip", slow);
    AssetsManager* manager = makeManager();
    manager->update();
    ASSERT_TRUE(_server.waitForRequests(2, std::chrono::seconds(5)));
    EXPECT_TRUE(manager->isUpdating());
    const size_t requests = _server.getRequests().size();
    manager->update();
    EXPECT_FALSE(manager->checkUpdate());
    EXPECT_EQ(_server.getRequests().size(), requests);
    // Shutting down ends the stalled download.
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    EXPECT_FALSE(manager->isUpdating());
}

TEST_F(AssetsManagerTest, ProgressReachesTheDelegateAsChangingPercentages)
{
    serve("1", makePackage({{"big.bin", std::string(2 * 1024 * 1024, 'b')}, {"f.txt", "x"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1);
    ASSERT_FALSE(_delegate.progress.empty());
    EXPECT_EQ(_delegate.progress.back(), AssetsManager::getLastPercent());
    // Each report reads the percentage when it runs, so the values never go back.
    EXPECT_TRUE(std::is_sorted(_delegate.progress.begin(), _delegate.progress.end()));
    EXPECT_EQ(_delegate.progress.back(), 100);
    EXPECT_TRUE(logHas(manager, "downloadPackege "));
    EXPECT_TRUE(logHas(manager, "succeed downloading package " + _server.url("/package.zip")));
}

// Each bad package fails with error 3, changes nothing outside staging, leaves the live version
// and makes the next update download again.
TEST_F(AssetsManagerTest, MaliciousPackagesAreRefusedAndTheLiveVersionStays)
{
    serve("1", makePackage({{"keep.txt", "old"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1);
    const std::string parent = fs::path(_storage).parent_path().parent_path().string();
    const auto live = snapshot(_storage);
    const std::string valid = makePackage({{"ok.txt", "fine"}, {"more.txt", "text"}});
    _settings.set(AssetsManager::kMaxUnpackedBytesSetting, "100000");
    _settings.set(AssetsManager::kMaxEntriesSetting, "50");
    std::vector<PackageEntry> manyEntries;
    for (int index = 0; index < 51; ++index)
        manyEntries.push_back({"e" + std::to_string(index), "x"});
    const struct
    {
        const char* name;
        std::string package;
    } cases[] = {
        {"parent", makePackage({{"ok.txt", "x"}, {"../x", "escaped"}})},
        {"absolute", makePackage({{"/abs", "escaped"}})},
        {"nested parent", makePackage({{"a/../../x", "escaped"}})},
        {"backslashes", makePackage({{"a\\..\\x", "escaped"}})},
        {"drive", makePackage({{"C:x", "escaped"}})},
        {"empty component", makePackage({{"a//b", "x"}})},
        {"512-byte name", makePackage({{std::string(512, 'n'), "x"}})},
        {"wrong CRC", makePackage({{"ok.txt", "x"}, {"crc.txt", "content", true}})},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"unpacked size", makePackage({{"huge.bin", std::string(100001, 'h')}})},
        {"entries", makePackage(manyEntries)},
    };
    int round = 0;
    for (const auto& bad : cases)
    {
        SCOPED_TRACE(bad.name);
        const auto outside = surroundings(parent, _storage);
        const size_t requestsBefore = packageRequests();
        serve("bad" + std::to_string(round++), bad.package);
        runUpdate(manager);
        EXPECT_EQ(_delegate.errors, std::vector<int>{3});
        EXPECT_EQ(snapshot(_storage), live);
        EXPECT_EQ(manager->getVersion(), "1");
        EXPECT_EQ(storedString(manager->keyOfDownloadedVersion()), "");
        EXPECT_FALSE(fs::exists(folderWithSuffix(".staging")));
        EXPECT_EQ(packageRequests(), requestsBefore + 1);
        EXPECT_EQ(surroundings(parent, _storage), outside);
        // The next update of the same version downloads again.
        runUpdate(manager);
        EXPECT_EQ(packageRequests(), requestsBefore + 2);
    }
}

TEST_F(AssetsManagerTest, UnusualButSafeNamesInstall)
{
    std::string longPath;
    while (longPath.size() + 4 <= 507)
        longPath += "abc/";
    longPath += std::string(511 - longPath.size(), 'z');
    ASSERT_EQ(longPath.size(), 511u);
    serve("1", makePackage(
                   {{"a/b/", ""}, {longPath, "deep"}, {AssetsManager::kPackageFileName, "not the package"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    EXPECT_EQ(_delegate.successes, 1) << manager->getAssetsManagerLog();
    EXPECT_TRUE(fs::is_directory(_storage + "a/b"));
    EXPECT_EQ(readWhole(_storage + longPath), "deep");
    EXPECT_EQ(readWhole(_storage + AssetsManager::kPackageFileName), "not the package");
}

TEST_F(AssetsManagerTest, ALinkPlantedInTheLiveFolderIsNeverWrittenThrough)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1);
    const std::string target = FileUtils::getInstance()->getWritablePath() + "link-target-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ofstream(target) << "precious";
    fs::create_symlink(target, _storage + "planted");
    fs::create_directory_symlink(fs::path(target).parent_path(), _storage + "planted-folder");
    serve("2", makePackage({{"planted", "through?"}, {"planted-folder/x", "through?"}}));
    runUpdate(manager);
    EXPECT_EQ(_delegate.successes, 1) << manager->getAssetsManagerLog();
    EXPECT_EQ(readWhole(target), "precious");
    EXPECT_FALSE(fs::is_symlink(_storage + "planted"));
    EXPECT_FALSE(fs::is_symlink(_storage + "planted-folder"));
    EXPECT_EQ(readWhole(_storage + "planted"), "through?");
    fs::remove(target);
}

TEST_F(AssetsManagerTest, ACutDownloadLeavesTheOldVersionAndTheNextUpdateCompletes)
{
    serve("1", makePackage({{"f.txt", "old"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1);
    const auto live = snapshot(_storage);
    const std::string package = makePackage({{"f.txt", "new"}, {"g.txt", "added"}});
    for (size_t kept : {size_t{0}, size_t{1}, package.size() / 2, package.size() - 1})
    {
        SCOPED_TRACE(kept);
        _server.setReply("/version", {200, {}, "2"});
        LoopbackHttpServer::Reply cut;
        cut.body = package.substr(0, kept);
        cut.cutBody = true;
        _server.setReply("/package.zip", cut);
        runUpdate(manager);
        EXPECT_EQ(_delegate.errors, std::vector<int>{1});
        EXPECT_EQ(snapshot(_storage), live);
        EXPECT_EQ(manager->getVersion(), "1");
    }
    serve("2", package);
    runUpdate(manager);
    EXPECT_EQ(_delegate.successes, 1);
    EXPECT_EQ(readWhole(_storage + "g.txt"), "added");
}

TEST_F(AssetsManagerTest, ARefusedExchangeLeavesTheOldVersionLive)
{
    serve("1", makePackage({{"f.txt", "old"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1);
    const auto live = snapshot(_storage);
    serve("2", makePackage({{"f.txt", "new"}}));
    extension::UpdateInstallFolders::refuseNextExchangeForTesting();
    runUpdate(manager);
    EXPECT_EQ(_delegate.errors, std::vector<int>{3});
    EXPECT_EQ(snapshot(_storage), live);
    EXPECT_EQ(manager->getVersion(), "1");
    EXPECT_FALSE(fs::exists(folderWithSuffix(".staging")));
}

TEST_F(AssetsManagerTest, AReleasedManagerStillInstalls)
{
    serve("1", makePackage({{"f.txt", "released"}}));
    auto* manager = new AssetsManager(_server.url("/package.zip").c_str(), _server.url("/version").c_str(),
                                      _storage.c_str());
    const std::string versionKey = manager->keyOfVersion();
    manager->update();
    manager->release();
    ASSERT_TRUE(runFramesUntil([&] { return storedString(versionKey) == "1"; }));
    EXPECT_EQ(readWhole(_storage + "f.txt"), "released");
}

TEST_F(AssetsManagerTest, ShutdownDuringTheDownloadEndsQuicklyWithTheOldVersionLive)
{
    serve("1", makePackage({{"f.txt", "old"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1);
    const auto live = snapshot(_storage);
    _server.setReply("/version", {200, {}, "2"});
    LoopbackHttpServer::Reply silent;
    silent.silent = true;
    _server.setReply("/package.zip", silent);
    const size_t before = _server.getRequests().size();
    manager->update();
    ASSERT_TRUE(_server.waitForRequests(before + 2, std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(manager->isUpdating());
    EXPECT_EQ(snapshot(_storage), live);
    EXPECT_EQ(manager->getVersion(), "1");
}

TEST_F(AssetsManagerTest, ShutdownDuringUnpackingEndsQuicklyWithTheOldVersionLive)
{
    serve("1", makePackage({{"f.txt", "old"}}));
    AssetsManager* manager = makeManager();
    runUpdate(manager);
    ASSERT_EQ(_delegate.successes, 1);
    const auto live = snapshot(_storage);
    std::vector<PackageEntry> many;
    for (int index = 0; index < 1500; ++index)
        many.push_back({"many/" + std::to_string(index), std::string(64, 'm')});
    serve("2", makePackage(many));
    manager = makeManager(); // a new manager starts an empty log
    // Meanwhile a reader copies the log: every copy ends with a whole message.
    std::atomic<bool> reading{true};
    std::atomic<int> tornCopies{0};
    std::thread reader(
        [&]
        {
            while (reading)
            {
                const std::string copy = manager->getAssetsManagerLog();
                const size_t last = copy.rfind("downloadPackege ");
                if (last != std::string::npos && copy.find('/', last) == std::string::npos)
                    ++tornCopies;
            }
        });
    manager->update();
    ASSERT_TRUE(runFramesUntil([&] { return logHas(manager, "start uncompressing"); }));
    const auto start = std::chrono::steady_clock::now();
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    reading = false;
    reader.join();
    EXPECT_EQ(tornCopies, 0);
    EXPECT_FALSE(manager->isUpdating());
    EXPECT_EQ(snapshot(_storage), live);
    EXPECT_EQ(manager->getVersion(), "1");
    EXPECT_FALSE(fs::exists(folderWithSuffix(".staging")));
}

TEST_F(AssetsManagerTest, CreateForwardsToItsCallbacksAndKeepsOwningItsDelegate)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    std::vector<int> errors;
    int successes = 0;
    AssetsManager* manager = AssetsManager::create(
        _server.url("/package.zip").c_str(), _server.url("/version").c_str(), _storage.c_str(),
        [&](int code) { errors.push_back(code); }, nullptr, [&] { ++successes; });
    manager->retain();
    _managers.push_back(manager);
    manager->update();
    ASSERT_TRUE(runFramesUntil([&] { return successes == 1 && !manager->isUpdating(); }));
    manager->checkUpdate();
    ASSERT_TRUE(runFramesUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<int>{2});
    // A replaced delegate hears the rest; the one create made stays owned (no leak under ASan).
    manager->setDelegate(&_delegate);
    manager->checkUpdate();
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.finished(); }));
    EXPECT_EQ(errors.size(), 1u);
    manager->setDelegate(nullptr);
}

// An update is over when its handler runs: a game retrying from the error handler, or fetching
// the next release from the success handler, gets its update started every time.
TEST_F(AssetsManagerTest, AnUpdateStartedFromEitherHandlerRuns)
{
    _server.setReply("/version", {200, {}, "1"});
    _server.setReply("/package.zip", {404, {}, "not yet"});
    std::vector<std::string> heard;
    AssetsManager* manager = nullptr;
    manager = AssetsManager::create(
        _server.url("/package.zip").c_str(), _server.url("/version").c_str(), _storage.c_str(),
        [&](int code)
        {
            heard.push_back("error " + std::to_string(code));
            serve("1", makePackage({{"f.txt", "one"}}));
            manager->update();
            heard.push_back(manager->isUpdating() ? "started" : "ignored");
        },
        nullptr,
        [&]
        {
            heard.push_back("installed " + readWhole(_storage + "f.txt"));
            if (heard.size() > 3)
                return;
            serve("2", makePackage({{"f.txt", "two"}}));
            manager->update();
            heard.push_back(manager->isUpdating() ? "started" : "ignored");
        });
    manager->retain();
    _managers.push_back(manager);
    manager->update();
    ASSERT_TRUE(runFramesUntil([&] { return heard.size() == 5 && !manager->isUpdating(); }));
    EXPECT_EQ(heard, (std::vector<std::string>{"error 4", "started", "installed one", "started", "installed two"}));
}

TEST_F(AssetsManagerTest, PostedReportsReachTheDelegateCurrentWhenTheyRun)
{
    serve("1", makePackage({{"f.txt", "x"}}));
    AssetsManager* manager = makeManager();
    manager->checkUpdate();
    manager->update();
    RecordingUpdateDelegate replacement;
    manager->setDelegate(&replacement);
    ASSERT_TRUE(runFramesUntil([&] { return replacement.successes == 1; }));
    EXPECT_FALSE(_delegate.finished());
    manager->setDelegate(nullptr);
}

} // namespace
} // namespace tesmo::test::hotupdate
