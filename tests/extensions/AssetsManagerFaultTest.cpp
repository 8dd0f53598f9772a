/*
 * Checks that a hot update stopped at a chosen point leaves the old or the new version whole, and
 * that the next update completes. The parent process installs version 1, publishes version 2 and
 * starts its own executable again, filtered to the child test; environment variables carry the
 * folders, addresses and fault point. It then judges the child by its wait status, its printed
 * text and a snapshot of the storage folder. Other tests cover the reading of fault texts, a
 * refused exchange and two managers on one folder. Installing has to come before publishing
 * version 2, since both use the same served files.
 */
#include "extensions/AssetsManagerFixtures.h"

#include "extensions/InstalledVersionFile.h"
#include "extensions/UpdateFault.h"
#include "support/ChildProcess.h"
#include "support/SelfSignedTlsServer.h"
#include "support/TestCertificateAuthority.h"

#include <csignal>
#include <cstdlib>
#include <future>
#include <optional>

#include <sys/wait.h>

namespace tesmo::test::hotfault
{
namespace
{

using extension::AssetsManager;
using extension::UpdateFault;
using hotupdate::HotUpdateFixture;
using hotupdate::makePackage;
using hotupdate::readWhole;
using hotupdate::RecordingUpdateDelegate;
using hotupdate::snapshot;

// What a child process running one update is told, by environment variable.
constexpr const char* kChildVariable = "TESMO_HOTFAULT_CHILD";
// The child sets HOME and the two XDG variables from these three before it makes its manager, so
// that its settings and folders are those of the parent.
constexpr const char* kChildHome = "TESMO_HOTFAULT_HOME";
constexpr const char* kChildData = "TESMO_HOTFAULT_DATA_HOME";
constexpr const char* kChildCache = "TESMO_HOTFAULT_CACHE_HOME";
constexpr const char* kChildStorage = "TESMO_HOTFAULT_STORAGE";
constexpr const char* kChildPackageUrl = "TESMO_HOTFAULT_PACKAGE_URL";
constexpr const char* kChildVersionUrl = "TESMO_HOTFAULT_VERSION_URL";
// Has to match the suite and name of the child test below. With a filter that matches nothing,
// gtest runs no test and still exits with 0.
constexpr const char* kChildTest = "AssetsManagerFaultChild.RunsOneUpdate";

// An unset variable reads as empty text, because building a std::string from a null pointer is
// undefined.
std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(UpdateFaultTest, ReadsTheNamedPointsAndNothingElse)
{
    using Point = UpdateFault::Point;
    // A point is accepted only when the whole text matches. A missing or negative number, letters
    // after it, a number too large for 64 bits, another case or a trailing space all give None
    // with count 0. Points that take no number report 0 too.
    const struct
    {
        const char* text;
        Point point;
        uint64_t count;
    } cases[] = {
        {"download:0", Point::Download, 0},
        {"download:4096", Point::Download, 4096},
        {"entry:3", Point::Entry, 3},
        {"before-swap", Point::BeforeSwap, 0},
        {"after-swap", Point::AfterSwap, 0},
        {"exchange-einval", Point::ExchangeEinval, 0},
        {"", Point::None, 0},
        {"download:", Point::None, 0},
        {"download:-1", Point::None, 0},
        {"download:12x", Point::None, 0},
        {"download:99999999999999999999999", Point::None, 0},
        {"entry", Point::None, 0},
        {"Before-Swap", Point::None, 0},
        {"after-swap ", Point::None, 0},
    };
    for (const auto& reading : cases)
    {
        SCOPED_TRACE(reading.text);
        const UpdateFault fault = UpdateFault::parse(reading.text);
        EXPECT_EQ(fault.getPoint(), reading.point);
        EXPECT_EQ(fault.getCount(), reading.count);
    }
}

TEST(UpdateFaultTest, ADownloadStopWritesExactlyTheNamedBytes)
{
    const UpdateFault fault = UpdateFault::parse("download:10");
    EXPECT_EQ(fault.downloadBytesAllowed(0, 4), 4u);
    // With a limit of 10 and 8 bytes written, only 2 of the next 4 may follow. At 10, and also
    // beyond it at 12, the answer is 0, so the subtraction must not wrap round.
    EXPECT_EQ(fault.downloadBytesAllowed(8, 4), 2u);
    EXPECT_EQ(fault.downloadBytesAllowed(10, 4), 0u);
    EXPECT_EQ(fault.downloadBytesAllowed(12, 4), 0u);
    EXPECT_EQ(UpdateFault::parse("download:0").downloadBytesAllowed(0, 7), 0u);
    // Other points, and no point at all, let every byte through and never stop.
    const UpdateFault none;
    EXPECT_EQ(none.downloadBytesAllowed(1u << 30, 4), 4u);
    // A fault that fires ends the process, so for these calls the check is simply that the test
    // goes on.
    none.atDownloaded(0);
    none.atEntry(0);
    none.beforeSwap();
    none.afterSwap();
    EXPECT_FALSE(none.refusesExchange());
    EXPECT_EQ(UpdateFault::parse("entry:0").downloadBytesAllowed(0, 4), 4u);
    // Entry 1 is not the named entry 2, so this call has to return as well.
    UpdateFault::parse("entry:2").atEntry(1);
    EXPECT_TRUE(UpdateFault::parse("exchange-einval").refusesExchange());
}

// Run only as a child of the kill tests: one update, as a restarted client would run it, in the
// parent's folders. It prints what the delegate heard.
TEST(AssetsManagerFaultChild, RunsOneUpdate)
{
    // An ordinary run of the whole suite comes through here too and skips; only the parent sets
    // this variable.
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "runs as a child process of the hot-update kill tests";
    ::setenv("HOME", environmentValue(kChildHome).c_str(), 1);
    ::setenv("XDG_DATA_HOME", environmentValue(kChildData).c_str(), 1);
    ::setenv("XDG_CACHE_HOME", environmentValue(kChildCache).c_str(), 1);
    // Made after the folders are set, so that it does not start from this process's own.
    auto* manager = new AssetsManager(environmentValue(kChildPackageUrl).c_str(),
                                      environmentValue(kChildVersionUrl).c_str(),
                                      environmentValue(kChildStorage).c_str());
    RecordingUpdateDelegate heard;
    manager->setDelegate(&heard);
    manager->update();
    // Waits for both the delegate's answer and the manager to fall idle, since the answer alone
    // need not mean that the work is over.
    ASSERT_TRUE(runFramesUntil([&] { return heard.finished() && !manager->isUpdating(); }))
        << manager->getAssetsManagerLog();
    // A few more frames give a second, unwanted callback the chance to arrive and be counted.
    runFrames(3);
    std::string errors;
    for (int code : heard.errors)
        errors += " " + std::to_string(code);
    // The parent searches for this text literally, so the layout must stay in step with it. Each
    // error brings its own leading space: a single error 2 prints as "errors: 2", and none prints
    // as "errors:" with nothing behind it.
    std::printf("successes: %d\nerrors:%s\n%s\n", heard.successes, errors.c_str(),
                manager->getAssetsManagerLog().c_str());
    std::fflush(stdout);
    // The delegate is a local object, so the manager must forget it before this function returns.
    manager->setDelegate(nullptr);
    manager->release();
}

// The old version is installed in this process; a child then updates to the new one over verified
// https and is stopped at a fault point; a second child, as the restarted client, updates again.
class AssetsManagerFaultTest : public HotUpdateFixture
{
protected:
    // Skips, rather than fails, where the build has no fault points or the certificates or the
    // server can't be set up. The steps build on each other: the authority issues the certificate,
    // the server needs it, and the manager is given the server's addresses.
    void SetUp() override
    {
        if (!UpdateFault::isCompiledIn())
            GTEST_SKIP() << "this build does not honour TESMO_UPDATE_FAULT";
        if (!_authority.isReady())
            GTEST_SKIP() << _authority.getProblem();
        // The certificate names the loopback address, because that is the host the manager
        // connects to and checks against it.
        const auto issued = _authority.issue("IP:127.0.0.1");
        std::filesystem::create_directories(_served);
        _tls =
            std::make_unique<SelfSignedTlsServer>(issued.certificatePath, issued.keyPath, _served.string());
        if (!_tls->isRunning())
            GTEST_SKIP() << _tls->getProblem();
        // Plain http is not allowed here, and the test authority is named as the CA bundle, so the
        // updates have to pass certificate verification.
        _settings.unset(AssetsManager::kAllowHttpSetting);
        _settings.set("TESMO_CA_BUNDLE", _authority.getCaPath());
        _manager = makeManager();
        _manager->setPackageUrl(_tls->url("/package.zip").c_str());
        _manager->setVersionFileUrl(_tls->url("/version").c_str());
    }

    // Also runs when SetUp skipped early; removing a folder that does not exist is not an error.
    void TearDown() override { std::filesystem::remove_all(_served); }

    // Replaces both served files. Each stream is a temporary that closes at the end of its
    // statement, so the files are complete before an update asks for them.
    void publish(const std::string& version, const std::string& package)
    {
        std::ofstream(_served / "version", std::ios::binary | std::ios::trunc) << version;
        std::ofstream(_served / "package.zip", std::ios::binary | std::ios::trunc) << package;
    }

    // Back to the old version alone: no other folder, no waiting package, keys of this process.
    void installOldVersion()
    {
        // The empty suffix stands for the storage folder itself; the other two are the work and
        // staging folders beside it.
        for (const char* suffix : {"", ".work", ".staging"})
            std::filesystem::remove_all(folderWithSuffix(suffix));
        // The version keys live in the user settings and not in the folders, so deleting the
        // folders does not clear them.
        UserDefault::getInstance()->setStringForKey(_manager->keyOfVersion().c_str(), "");
        UserDefault::getInstance()->setStringForKey(_manager->keyOfDownloadedVersion().c_str(), "");
        UserDefault::getInstance()->flush();
        // keep.txt is in this package but not in the packages of version 2, so its later presence
        // shows that an update carries old files over.
        publish("1", makePackage({{"keep.txt", "kept"}, {"f.txt", "old"}, {"sub/a.txt", "a1"}}));
        runUpdate(_manager);
        ASSERT_EQ(_delegate.successes, 1) << _manager->getAssetsManagerLog();
    }

    // Runs the child update to its end or its kill; the wait status and what it printed.
    std::pair<std::optional<int>, std::string> runChild(const std::string& fault)
    {
        // The child inherits the environment as it is set here, and the scope puts the parent's
        // own values back on return.
        ScopedEnvironment childSettings;
        childSettings.set(kChildVariable, "1")
            .set(kChildHome, environmentValue("HOME"))
            .set(kChildData, environmentValue("XDG_DATA_HOME"))
            .set(kChildCache, environmentValue("XDG_CACHE_HOME"))
            .set(kChildStorage, _storage)
            .set(kChildPackageUrl, _manager->getPackageUrl())
            .set(kChildVersionUrl, _manager->getVersionFileUrl());
        // A run without a fault needs the variable gone, or a value from outside would reach the
        // child.
        if (fault.empty())
            childSettings.unset("TESMO_UPDATE_FAULT");
        else
            childSettings.set("TESMO_UPDATE_FAULT", fault);
        const std::string output = (std::filesystem::temp_directory_path() / "hotfault-child.txt").string();
        // Starts the same test binary again through the link that Linux keeps to the running
        // executable, with only the child test selected.
        ChildProcess child(std::filesystem::read_symlink("/proc/self/exe").string(),
                           {std::string("--gtest_filter=") + kChildTest}, output);
        // Waits at most 120 seconds. The status is optional, and both checks below count a missing
        // one as a failure.
        const std::optional<int> status = child.waitFor(120.0);
        return {status, child.output()};
    }

    TestCertificateAuthority _authority;
    std::filesystem::path _served = std::filesystem::temp_directory_path() / "tesmo-hotfault-served";
    std::unique_ptr<SelfSignedTlsServer> _tls;
    AssetsManager* _manager = nullptr;
};

// The signal number means something only when the process was ended by a signal, so that is asked
// first. SIGKILL can't be caught, so the child had no chance to tidy up.
bool killedBySigkill(const std::optional<int>& status)
{
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

// gtest exits with a value other than 0 when an assertion fails, so this also covers the checks
// made inside the child.
bool exitedCleanly(const std::optional<int>& status)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

TEST_F(AssetsManagerFaultTest, AKilledUpdateLeavesTheOldOrTheNewVersionAndTheNextUpdateCompletes)
{
    // Four files, counted from 0: entry:0 stops at the first and entry:3 at the last.
    const std::string package =
        makePackage({{"f.txt", "new"}, {"sub/a.txt", "a2"}, {"sub/b.txt", "b2"}, {"g.txt", "added"}});
    // Each version's folder names its version.
    const std::string versionFile = extension::InstalledVersionFile::kFileName;
    // A snapshot maps each path to its content, with a marker for folders. The version file holds
    // the manager's version key, a line break and the version.
    const std::map<std::string, std::string> oldVersion = {{"keep.txt", "kept"},
                                                           {"f.txt", "old"},
                                                           {"sub", "<dir>"},
                                                           {"sub/a.txt", "a1"},
                                                           {versionFile, _manager->keyOfVersion() + "\n1"}};
    // Version 2 laid over version 1: keep.txt stays although the new package lacks it, two files
    // change and two are added.
    const std::map<std::string, std::string> newVersion = {{"keep.txt", "kept"},
                                                           {"f.txt", "new"},
                                                           {"sub", "<dir>"},
                                                           {"sub/a.txt", "a2"},
                                                           {"sub/b.txt", "b2"},
                                                           {"g.txt", "added"},
                                                           {versionFile, _manager->keyOfVersion() + "\n2"}};
    const std::string size = std::to_string(package.size());
    // Killed after the swap, the new version is live and its folder says so: the next update finds
    // no new version (error 2) and clears what the killed one left.
    const char* installs = "successes: 1\nerrors:\n";
    const char* findsItInstalled = "successes: 0\nerrors: 2\n";
    // The download stops cover no byte, one byte, half, all but one, and the whole package before
    // it is installed. Only a stop after the swap finds the new version live.
    const struct
    {
        std::string fault;
        bool newVersionLive;
        const char* nextUpdate;
    } cases[] = {
        {"download:0", false, installs},
        {"download:1", false, installs},
        {"download:" + std::to_string(package.size() / 2), false, installs},
        {"download:" + std::to_string(package.size() - 1), false, installs},
        {"download:" + size, false, installs},
        {"entry:0", false, installs},
        {"entry:2", false, installs},
        {"entry:3", false, installs},
        {"before-swap", false, installs},
        {"after-swap", true, findsItInstalled},
    };
    for (const auto& point : cases)
    {
        SCOPED_TRACE(point.fault);
        // Every case starts from version 1 alone, so what one killed child left behind can't help
        // or spoil the next.
        installOldVersion();
        ASSERT_EQ(snapshot(_storage), oldVersion);
        publish("2", package);

        const auto [killedStatus, killedOutput] = runChild(point.fault);
        EXPECT_TRUE(killedBySigkill(killedStatus)) << killedOutput;
        // The state right after the kill is one whole version or the other, never a mixture of
        // their files.
        EXPECT_EQ(snapshot(_storage), point.newVersionLive ? newVersion : oldVersion);

        // Plays the restarted client, with no fault set. Wherever the first child was stopped,
        // this one has to end with the same new version and with no staging folder or package left
        // over.
        const auto [status, output] = runChild("");
        EXPECT_TRUE(exitedCleanly(status)) << output;
        EXPECT_NE(output.find(point.nextUpdate), std::string::npos) << output;
        EXPECT_EQ(snapshot(_storage), newVersion);
        EXPECT_FALSE(std::filesystem::exists(folderWithSuffix(".staging")));
        EXPECT_FALSE(
            std::filesystem::exists(folderWithSuffix(".work") + "/" + AssetsManager::kPackageFileName));
    }
}

TEST_F(AssetsManagerFaultTest, ARefusedExchangeGivesErrorThreeWithTheOldVersionLive)
{
    installOldVersion();
    const auto oldVersion = snapshot(_storage);
    publish("2", makePackage({{"f.txt", "new"}}));
    // This fault does not kill: the child lives on, reports the failed install to its delegate and
    // exits normally.
    const auto [status, output] = runChild("exchange-einval");
    EXPECT_TRUE(exitedCleanly(status)) << output;
    EXPECT_NE(output.find("successes: 0\nerrors: 3\n"), std::string::npos) << output;
    EXPECT_NE(output.find("can not install the new version in " + _storage), std::string::npos) << output;
    EXPECT_EQ(snapshot(_storage), oldVersion);
    EXPECT_FALSE(std::filesystem::exists(folderWithSuffix(".staging")));

    // The refusal must not leave anything that blocks a later try, so a plain update now installs
    // version 2.
    const auto [nextStatus, nextOutput] = runChild("");
    EXPECT_NE(nextOutput.find("successes: 1\nerrors:\n"), std::string::npos) << nextOutput;
    EXPECT_EQ(readWhole(_storage + "f.txt"), "new");
}

using AssetsManagerRaceTest = HotUpdateFixture;

// Both managers share every setting; the first one's package answer is held back while it holds
// the folder, so the second one's update meets the first one's live work.
TEST_F(AssetsManagerRaceTest, ASecondManagerOnTheFolderGetsErrorZeroAndTheFirstInstalls)
{
    // Packages come from a server of their own, so its request count holds package requests and no
    // version requests.
    LoopbackHttpServer packages;
    std::promise<void> letThrough;
    const std::shared_future<void> released = letThrough.get_future().share();
    LoopbackHttpServer::Reply held{200, {}, makePackage({{"f.txt", "first"}})};
    // The wait is capped at ten seconds, so a test that fails before the release does not leave
    // the server thread stuck. The callback holds its own copy of the shared future.
    held.beforeAnswer = [released] { released.wait_for(std::chrono::seconds(10)); };
    packages.setReply("/package.zip", held);
    _server.setReply("/version", {200, {}, "1"});

    RecordingUpdateDelegate firstHeard;
    RecordingUpdateDelegate secondHeard;
    AssetsManager* first = makeManager();
    AssetsManager* second = makeManager();
    first->setDelegate(&firstHeard);
    second->setDelegate(&secondHeard);
    for (AssetsManager* manager : {first, second})
        manager->setPackageUrl(packages.url("/package.zip").c_str());

    first->update();
    // Once the package request has arrived, the first manager is at work on the folder. Starting
    // the second any earlier would leave open which of them got there first.
    ASSERT_TRUE(packages.waitForRequests(1, std::chrono::seconds(10)));
    second->update();
    ASSERT_TRUE(runFramesUntil([&] { return secondHeard.finished() && !second->isUpdating(); }));
    EXPECT_EQ(secondHeard.errors, std::vector<int>{0});
    EXPECT_EQ(secondHeard.successes, 0);
    // Still only the first manager's request: the second was turned away before it asked for a
    // package.
    EXPECT_EQ(packages.getRequests().size(), 1u);
    EXPECT_TRUE(first->isUpdating());

    letThrough.set_value();
    ASSERT_TRUE(runFramesUntil([&] { return firstHeard.finished() && !first->isUpdating(); }));
    runFrames(3);
    EXPECT_EQ(firstHeard.successes, 1) << first->getAssetsManagerLog();
    EXPECT_TRUE(firstHeard.errors.empty());
    // Looked at again after the first has finished, to see that the second was not told anything
    // more.
    EXPECT_EQ(secondHeard.errors, std::vector<int>{0});
    EXPECT_EQ(readWhole(_storage + "f.txt"), "first");
    EXPECT_EQ(first->getVersion(), "1");
    EXPECT_FALSE(std::filesystem::exists(folderWithSuffix(".staging")));
    // Both delegates are locals, so the managers are detached before these go out of scope.
    first->setDelegate(nullptr);
    second->setDelegate(nullptr);
}

} // namespace
} // namespace tesmo::test::hotfault
