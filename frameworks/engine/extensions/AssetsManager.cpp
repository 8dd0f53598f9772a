/*
 * Fetches a version text, compares it with the installed version and, when they differ, downloads
 * a package and swaps the new files in as the storage folder. Checking runs on the calling thread;
 * downloading and installing run on a worker that gets an UpdateJob copy and reports through
 * functions posted to the scheduler. An update is registered under an id in runningUpdates, with a
 * reference on its manager, until it ends. A version file inside the storage folder lets a swap
 * that was not recorded in UserDefault be noticed later.
 */
#include "extensions/AssetsManager.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/LogText.h"
#include "core/Scheduler.h"
#include "extensions/AssetsManagerDelegateProtocol.h"
#include "extensions/InstalledVersionFile.h"
#include "extensions/UpdateFault.h"
#include "extensions/UpdateInstallFolders.h"
#include "extensions/UpdatePackageUnpacker.h"
#include "network/CurlSession.h"
#include "network/CurlSetup.h"
#include "network/LoggedUrl.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "platform/linux/DeploymentSettings.h"
#include "platform/linux/DirectoryRemoval.h"
#include "platform/linux/ScopedDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmo::extension
{

namespace
{

// Prefixes of UserDefault keys; keyWithHash adds a hash of the package URL, so different package
// URLs normally keep separate records.
constexpr const char* kVersionKeyPrefix = "current-version-code";
constexpr const char* kDownloadedVersionKeyPrefix = "downloaded-version-code";
// Siblings of the storage folder: for a folder named res, the package and the lock are in
// res.work, and the new version is built in res.staging.
constexpr const char* kWorkSuffix = ".work";
constexpr const char* kStagingSuffix = ".staging";
constexpr size_t kMaxHeaderLogBytes = 2047;
// In force when the deployment setting is absent or not a plain number: 1 GiB downloaded, 4 GiB
// unpacked, 200000 entries.
constexpr uint64_t kDefaultMaxPackageBytes = 1024ull * 1024 * 1024;
constexpr uint64_t kDefaultMaxUnpackedBytes = 4ull * 1024 * 1024 * 1024;
constexpr uint64_t kDefaultMaxEntries = 200000;

// Shared by all managers and not reset between updates, so getLastPercent may return a figure from
// an earlier one. Atomic because the worker writes it and other threads read it.
std::atomic<int> s_percent{0};

// The updates under way, by id, each holding one reference on its manager. Main thread only.
std::map<uint64_t, AssetsManager*>& runningUpdates()
{
    static std::map<uint64_t, AssetsManager*> updates;
    return updates;
}
// Counts up and is not reused, so a function posted for an ended update finds no entry instead of
// a later update's.
uint64_t s_nextUpdateId = 0;
// The Director that already has the hook. cancelAllUpdates clears it, so a later Director gets its
// own hook even at the same address.
Director* s_hookedDirector = nullptr;

// Every manager by its serial, for functions posted without a reference. Main thread only.
std::map<uint64_t, AssetsManager*>& liveManagers()
{
    static std::map<uint64_t, AssetsManager*> managers;
    return managers;
}
uint64_t s_nextSerial = 0;

// Null once the manager is destroyed; the map holds no reference and keeps no manager alive.
AssetsManager* liveManager(uint64_t serial)
{
    const auto found = liveManagers().find(serial);
    return found == liveManagers().end() ? nullptr : found->second;
}

// Null when the update has ended, which turns late functions for it into no-ops.
AssetsManager* runningManager(uint64_t updateId)
{
    const auto found = runningUpdates().find(updateId);
    return found == runningUpdates().end() ? nullptr : found->second;
}

// The delegate that create makes: forwards to the callbacks it was given, skipping empty ones.
class CallbackDelegate : public AssetsManagerDelegateProtocol
{
public:
    CallbackDelegate(std::function<void(int)> onError, std::function<void(int)> onProgress,
                     std::function<void()> onSuccess)
        : _onError(std::move(onError)), _onProgress(std::move(onProgress)), _onSuccess(std::move(onSuccess))
    {
    }
    void onError(AssetsManager::ErrorCode errorCode) override
    {
        if (_onError)
            _onError(static_cast<int>(errorCode));
    }
    void onProgress(int percent) override
    {
        if (_onProgress)
            _onProgress(percent);
    }
    void onSuccess() override
    {
        if (_onSuccess)
            _onSuccess();
    }

private:
    std::function<void(int)> _onError;
    std::function<void(int)> _onProgress;
    std::function<void()> _onSuccess;
};

std::string lowercase(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for most negative values, and
    // a plain char above 127 can be negative.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
    return text;
}

// An allow list: status lines and five named fields pass, so Set-Cookie, for one, stays out of the
// log. Names are compared in lower case because HTTP field names ignore case.
bool isLoggedHeader(const std::string& line)
{
    if (line.rfind("HTTP/", 0) == 0)
        return true;
    const std::string name = lowercase(line.substr(0, line.find(':')));
    return name == "content-type" || name == "content-length" || name == "etag" || name == "last-modified" ||
           name == "date";
}

// Takes a setting when its whole text is a decimal number that fits: 500 gives 500, while 500MB,
// -1 or a value past 64 bits gives the fallback. Zero counts as a number.
uint64_t settingOr(const char* name, uint64_t fallback)
{
    const std::optional<std::string> text = platform::readDeploymentSetting(name);
    uint64_t value = 0;
    if (!text)
        return fallback;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    return error == std::errc() && end == text->data() + text->size() ? value : fallback;
}

// MurmurHash2, four bytes at a time. The result is part of stored UserDefault keys, so changing
// its constants or steps would make recorded versions unfindable.
uint32_t murmurHash2(const unsigned char* data, size_t length, uint32_t seed)
{
    constexpr uint32_t kMultiplier = 0x5bd1e995;
    constexpr int kShift = 24;
    uint32_t hash = seed ^ static_cast<uint32_t>(length);
    while (length >= 4)
    {
        // Put together low byte first, so the hash does not depend on the machine's byte order or
        // on the data's alignment.
        uint32_t word = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                        static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        word *= kMultiplier;
        word ^= word >> kShift;
        word *= kMultiplier;
        hash = hash * kMultiplier ^ word;
        data += 4;
        length -= 4;
    }
    // The one to three bytes left over. The cases fall through, so with three left, bytes 2, 1 and
    // 0 are mixed in before the single multiplication.
    switch (length)
    {
    case 3:
        hash ^= static_cast<uint32_t>(data[2]) << 16;
        [[fallthrough]];
    case 2:
        hash ^= static_cast<uint32_t>(data[1]) << 8;
        [[fallthrough]];
    case 1:
        hash ^= data[0];
        hash *= kMultiplier;
        break;
    default:
        break;
    }
    hash ^= hash >> 13;
    hash *= kMultiplier;
    hash ^= hash >> 15;
    return hash;
}

// Longest part of a version text a log line shows.
constexpr size_t kMaxLoggedVersionBytes = 64;

// O_NOFOLLOW makes the open fail when the name itself is a symbolic link, so the folder reached is
// the one directly under parent.
int openFolder(int parent, const std::string& name)
{
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

// What the worker needs, copied on the main thread so the worker never reads the manager's
// strings (scripts may change them meanwhile).
struct AssetsManager::UpdateJob
{
    std::string storagePath;
    std::string packageUrl;
    std::string version;
    // The version recorded for a package already in the work folder; when it equals version, the
    // worker skips the download.
    std::string downloadedVersion;
    std::string versionKey;
    std::string downloadedVersionKey;
    std::string caBundlePath;
    unsigned int connectionTimeout = 0;
    Limits limits{};
    UpdateFault fault;
    // Both flags live in the manager. The pointers stay valid because the update holds a
    // reference, and the worker is joined before that reference goes.
    std::atomic<bool>* cancel = nullptr;
    std::atomic<bool>* downloading = nullptr;
};

// Guards the log, which the main thread and the worker both append to; it is static and so common
// to all managers.
std::mutex AssetsManager::s_logMutex;
std::string AssetsManager::_assetsManagerLog;

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : _storagePath(storagePath != nullptr ? storagePath : ""),
      _packageUrl(packageUrl != nullptr ? packageUrl : ""),
      _versionFileUrl(versionFileUrl != nullptr ? versionFileUrl : "")
{
    {
        // Creating a manager empties the shared log, lines of other managers included.
        std::lock_guard<std::mutex> lock(s_logMutex);
        _assetsManagerLog.clear();
    }
    checkStoragePath(_storagePath);
    _serial = ++s_nextSerial;
    liveManagers()[_serial] = this;
}

namespace
{

// Inside a function so that the vector is built at first use, whatever the order in which other
// statics are initialised.
std::vector<AssetsManager::DestructionObserver>& destructionObservers()
{
    static std::vector<AssetsManager::DestructionObserver> observers;
    return observers;
}

} // namespace

AssetsManager::~AssetsManager()
{
    // Leaves the map first, so posted functions no longer find this manager, then waits for the
    // worker, which has pointers to its flags. Observers come last and get the address of an
    // object already being destroyed.
    liveManagers().erase(_serial);
    joinWorker();
    for (DestructionObserver observer : destructionObservers())
        observer(this);
}

// Adding the same function again has no effect, so an observer is called once per manager.
void AssetsManager::addDestructionObserver(DestructionObserver observer)
{
    if (std::find(destructionObservers().begin(), destructionObservers().end(), observer) ==
        destructionObservers().end())
        destructionObservers().push_back(observer);
}

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl,
                                     const char* storagePath, std::function<void(int)> errorCallback,
                                     std::function<void(int)> progressCallback,
                                     std::function<void()> successCallback)
{
    auto* manager = new AssetsManager(packageUrl, versionFileUrl, storagePath);
    manager->_ownedDelegate = std::make_unique<CallbackDelegate>(
        std::move(errorCallback), std::move(progressCallback), std::move(successCallback));
    // The manager owns the delegate; this plain pointer is the one results are reported through.
    manager->_delegate = manager->_ownedDelegate.get();
    // A caller that wants to keep the manager retains it; an update under way holds its own
    // reference.
    manager->autorelease();
    return manager;
}

void AssetsManager::setPackageUrl(const char* packageUrl)
{
    _packageUrl = packageUrl != nullptr ? packageUrl : "";
}

void AssetsManager::setVersionFileUrl(const char* versionFileUrl)
{
    _versionFileUrl = versionFileUrl != nullptr ? versionFileUrl : "";
}

void AssetsManager::setStoragePath(const char* storagePath)
{
    _storagePath = storagePath != nullptr ? storagePath : "";
    checkStoragePath(_storagePath);
}

// Makes /data/res into /data/res/. An empty path stays empty instead of turning into the root
// folder.
void AssetsManager::checkStoragePath(std::string& path)
{
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
}

// ---- versions and keys

std::string AssetsManager::keyWithHash(const char* prefix, const std::string& url)
{
    // Made signed, so a hash of 2^31 or more is printed with a minus sign: 0xFFFFFFFF ends the key
    // in -1. The printed form is part of stored keys and has to stay as it is.
    const auto hash =
        static_cast<int32_t>(murmurHash2(reinterpret_cast<const unsigned char*>(url.data()), url.size(), 0));
    char key[256];
    std::snprintf(key, sizeof(key), "%s%d", prefix, static_cast<int>(hash));
    return key;
}

std::string AssetsManager::keyOfVersion() const
{
    return keyWithHash(kVersionKeyPrefix, _packageUrl);
}

std::string AssetsManager::keyOfDownloadedVersion() const
{
    return keyWithHash(kDownloadedVersionKeyPrefix, _packageUrl);
}

std::string AssetsManager::getVersion()
{
    return installedVersion();
}

// Both records have to go: with the version file left in the folder, installedVersion would see it
// differ from UserDefault and write it back.
void AssetsManager::deleteVersion()
{
    UserDefault::getInstance()->setStringForKey(keyOfVersion().c_str(), "");
    if (UpdateInstallFolders::isUsableStorageFolder(_storagePath))
        InstalledVersionFile::remove(_storagePath);
}

// Reads the version from UserDefault and checks it against the file in the storage folder, which
// installPackage writes before the swap. Where they differ, the file wins and UserDefault is
// corrected. An unusable folder or an unreadable file leaves the recorded value in force.
std::string AssetsManager::installedVersion()
{
    UserDefault* defaults = UserDefault::getInstance();
    const std::string versionKey = keyOfVersion();
    const std::string recorded = defaults->getStringForKey(versionKey.c_str());
    if (!UpdateInstallFolders::isUsableStorageFolder(_storagePath))
        return recorded;
    const std::optional<std::string> live =
        InstalledVersionFile::read(_storagePath, versionKey, kMaxVersionBytes);
    if (!live || *live == recorded)
        return recorded;
    // The client ended between the swap and its record: the folder tells.
    defaults->setStringForKey(versionKey.c_str(), *live);
    const std::string downloadedKey = keyOfDownloadedVersion();
    // The installed version is also the one last downloaded, so its install reached the swap but
    // not the step that clears this record. The record is cleared here, and the package and
    // staging folder are dropped.
    if (defaults->getStringForKey(downloadedKey.c_str()) == *live)
    {
        defaults->setStringForKey(downloadedKey.c_str(), "");
        dropInstallLeftovers(_storagePath);
    }
    defaults->flush();
    appendToLog("recorded the version installed in " + _storagePath);
    return *live;
}

void AssetsManager::dropInstallLeftovers(const std::string& storagePath)
{
    const std::string parentPath = UpdateInstallFolders::parentOf(storagePath);
    const std::string name = UpdateInstallFolders::nameOf(storagePath);
    // The lock taken below belongs to this descriptor and ends when it closes on return.
    const ScopedDescriptor work(
        ::open((parentPath + name + kWorkSuffix).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // An update holding the folder owns what is there.
    if (work.get() < 0 || ::flock(work.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    ::unlinkat(work.get(), kPackageFileName, 0);
    DirectoryRemoval::removeTree(parentPath + name + kStagingSuffix);
}

int AssetsManager::getLastPercent()
{
    return s_percent.load();
}

// ---- the log

void AssetsManager::appendToLog(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    _assetsManagerLog.append(text);
    // Cuts from the front to keep the newest bytes, which may leave the first line incomplete.
    if (_assetsManagerLog.size() > kMaxLogBytes)
        _assetsManagerLog.erase(0, _assetsManagerLog.size() - kMaxLogBytes);
}

std::string AssetsManager::getAssetsManagerLog() const
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    return _assetsManagerLog;
}

namespace
{

// Walks the header block line by line. A line keeps its newline, so entries stay apart in the log;
// text without a final newline counts as the last line.
void logHeaders(const std::string& rawHeaders, void (*append)(const std::string&))
{
    size_t start = 0;
    while (start < rawHeaders.size())
    {
        size_t end = rawHeaders.find('\n', start);
        end = end == std::string::npos ? rawHeaders.size() : end + 1;
        const std::string line = rawHeaders.substr(start, end - start);
        if (isLoggedHeader(line))
            append(line.substr(0, kMaxHeaderLogBytes));
        start = end;
    }
}

// The transfer options every updater request shares: no redirects, no total time-out (packages
// may be large), the CA setting, the connect time-out (libcurl's own when 0).
network::CurlOptions transferOptions(const std::string& caBundlePath, size_t maxBodyBytes)
{
    network::CurlOptions options;
    // A redirect would lead to an address isAllowedUrl has not checked; its status is reported as
    // an HTTP error instead.
    options.followRedirects = false;
    options.noTotalTimeout = true;
    options.caBundlePath = caBundlePath;
    options.maxBodyBytes = maxBodyBytes;
    return options;
}

// Sets the remaining options on the libcurl handle. After the first failure the others are skipped
// and false is returned, and the callers then do not start the transfer.
bool finishTransferSetup(network::CurlSession& session, unsigned int connectionTimeout, bool allowHttp)
{
    CURL* handle = session.handle();
    bool ok = curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, allowHttp ? "http,https" : "https") == CURLE_OK;
    // Converts seconds to milliseconds: 60 becomes 60000.
    ok = ok && curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                                static_cast<long>(connectionTimeout) * 1000L) == CURLE_OK;
    // With no total time-out, this is what ends a stalled transfer: libcurl gives up when the
    // speed stays below 1 byte per second for 5 seconds.
    ok = ok && curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 5L) == CURLE_OK;
    return ok;
}

} // namespace

// ---- checking

AssetsManager::Limits AssetsManager::readLimits()
{
    Limits limits{};
    limits.maxPackageBytes = settingOr(kMaxPackageBytesSetting, kDefaultMaxPackageBytes);
    limits.maxUnpackedBytes = settingOr(kMaxUnpackedBytesSetting, kDefaultMaxUnpackedBytes);
    limits.maxEntries = settingOr(kMaxEntriesSetting, kDefaultMaxEntries);
    // Just the text 1 turns this on; words such as true or yes leave http refused.
    limits.allowHttp = platform::readDeploymentSetting(kAllowHttpSetting).value_or("") == "1";
    return limits;
}

bool AssetsManager::isAllowedUrl(const std::string& url) const
{
    return network::CurlSetup::isHttpsUrl(url) ||
           (readLimits().allowHttp && network::CurlSetup::isHttpUrl(url));
}

std::string AssetsManager::refusalReason(const std::string& url)
{
    if (network::CurlSetup::isHttpUrl(url))
    {
        // Formatted, not joined: GCC 12 at -O3 misjudges the bounds of a string built from literals
        // (a false -Warray-bounds inside its own library).
        char reason[160];
        std::snprintf(reason, sizeof reason,
                      "plain http is not allowed; the deployment setting %s=1 allows it, on test servers only",
                      kAllowHttpSetting);
        return reason;
    }
    return readLimits().allowHttp ? "only http and https addresses are fetched"
                                  : "only https addresses are fetched";
}

void AssetsManager::logRefusedUrl(const char* what, const std::string& url)
{
    // Both outputs below get this form of the address, not the raw one.
    const std::string shown = network::loggableUrl(url);
    const std::string reason = refusalReason(url);
    appendToLog(std::string("refused ") + what + " " + shown + ": " + reason);
    log("AssetsManager: the %s \"%s\" is refused: %s", what, shown.c_str(), reason.c_str());
}

bool AssetsManager::checkUpdate()
{
    // False here can mean that an update is running. update has set this flag itself by the time
    // it checks, which is why it calls checkVersion directly.
    if (_downloading.load())
        return false;
    return checkVersion();
}

// Blocks the caller until the request ends. True means the fetched text differs from the installed
// version; there is no ordering, so an older version counts as new too. Errors reach the delegate
// through a posted function.
bool AssetsManager::checkVersion()
{
    if (_versionFileUrl.empty())
        return false;
    if (!isAllowedUrl(_versionFileUrl))
    {
        logRefusedUrl("version file", _versionFileUrl);
        postError(ErrorCode::NETWORK);
        return false;
    }
    std::unique_ptr<network::CurlSession> session = network::CurlSession::create(
        _versionFileUrl, transferOptions(network::CurlSetup::caBundlePath(), kMaxVersionBytes));
    if (session == nullptr || !finishTransferSetup(*session, _connectionTimeout, readLimits().allowHttp))
        return false;
    // Cleared before the request, so a failed one leaves no earlier answer behind.
    _version.clear();
    appendToLog("geting version file " + network::loggableUrl(_versionFileUrl));
    const network::CurlResponse response = session->perform();
    logHeaders(response.rawHeaders, &AssetsManager::appendToLog);
    if (!response.completed)
    {
        postError(ErrorCode::NETWORK);
        return false;
    }
    if (response.httpStatus != 200)
    {
        postError(ErrorCode::HTTP_STATUS);
        char message[96];
        std::snprintf(message, sizeof(message), "get version code http error code is %d/%ld", 0,
                      response.httpStatus);
        appendToLog(message);
        return false;
    }
    // Taken as it came: a trailing newline is part of the version, so 1.2 with and without one are
    // different versions.
    _version = response.body;
    if (installedVersion() == _version)
    {
        log("AssetsManager: no new version at %s (version \"%s\")",
            network::loggableUrl(_versionFileUrl).c_str(),
            printableLogText(_version, kMaxLoggedVersionBytes).c_str());
        postError(ErrorCode::NO_NEW_VERSION);
        // The installed files have to be found even when there is nothing to update; a finished
        // install does the same in its outcome.
        setSearchPath(_storagePath);
        return false;
    }
    return true;
}

void AssetsManager::setSearchPath(const std::string& folder)
{
    if (!UpdateInstallFolders::isUsableStorageFolder(folder))
        return;
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // Removed before it goes in front, so repeated calls do not pile up copies: from a, b, res the
    // list becomes res, a, b.
    paths.erase(std::remove(paths.begin(), paths.end(), folder), paths.end());
    paths.insert(paths.begin(), folder);
    files->setSearchPaths(paths);
}

// ---- posting

void AssetsManager::postFromCaller(std::function<void(AssetsManager*)> action)
{
    // Reached by serial, not held: a reference here would keep the scheduler (which every node
    // holds) and the manager alive through each other when the function never runs.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [serial = _serial, action = std::move(action)]
        {
            if (AssetsManager* manager = liveManager(serial))
                action(manager);
        });
}

// The delegate is looked up when the function runs, so one set or removed in the meantime is
// respected.
void AssetsManager::postError(ErrorCode code)
{
    postFromCaller(
        [code](AssetsManager* manager)
        {
            if (manager->_delegate != nullptr)
                manager->_delegate->onError(code);
        });
}

// For reports during an update; unlike postOutcome, it leaves the update registered.
void AssetsManager::postFromWorker(Scheduler* scheduler, uint64_t updateId,
                                   std::function<void(AssetsManager*)> action)
{
    // The manager is reached by id: an update ended by shutdown has released it already.
    scheduler->performFunctionInMainThread(
        [updateId, action = std::move(action)]
        {
            if (AssetsManager* manager = runningManager(updateId))
                action(manager);
        });
}

void AssetsManager::postOutcome(Scheduler* scheduler, uint64_t updateId, std::function<void(AssetsManager*)> action)
{
    // The update ends before the game hears how it went, so that its handler may start the next
    // one; the worker has nothing left but to return.
    scheduler->performFunctionInMainThread(
        [updateId, action = std::move(action)]
        {
            AssetsManager* manager = runningManager(updateId);
            if (manager == nullptr)
                return;
            // Once joined, the worker has cleared _downloading and closed its folder lock, so a
            // handler that calls update is not turned away by either.
            manager->joinWorker();
            runningUpdates().erase(updateId);
            action(manager);
            // Last, because this may be the final reference and the action still uses the manager.
            manager->release();
        });
}

// ---- updating

void AssetsManager::update()
{
    // exchange tests and sets the flag in one step, so a call during an update returns at once.
    // The returns below reset it, or no later update could start.
    if (_downloading.exchange(true))
        return;
    if (_versionFileUrl.empty() || _packageUrl.empty() || !checkVersion())
    {
        _downloading = false;
        return;
    }
    if (!UpdateInstallFolders::isUsableStorageFolder(_storagePath))
    {
        appendToLog("refused storage folder " + _storagePath);
        postError(ErrorCode::CREATE_FILE);
        _downloading = false;
        return;
    }
    if (!isAllowedUrl(_packageUrl))
    {
        logRefusedUrl("package", _packageUrl);
        postError(ErrorCode::NETWORK);
        _downloading = false;
        return;
    }
    _downloadedVersion = UserDefault::getInstance()->getStringForKey(keyOfDownloadedVersion().c_str());
    // The previous worker may have cleared the flag without having been joined; assigning to a
    // thread that is still joinable would end the program.
    joinWorker();

    UpdateJob job;
    job.storagePath = _storagePath;
    job.packageUrl = _packageUrl;
    job.version = _version;
    job.downloadedVersion = _downloadedVersion;
    job.versionKey = keyOfVersion();
    job.downloadedVersionKey = keyOfDownloadedVersion();
    job.caBundlePath = network::CurlSetup::caBundlePath();
    job.connectionTimeout = _connectionTimeout;
    job.limits = readLimits();
    job.fault = UpdateFault::fromEnvironment();
    job.cancel = &_cancel;
    job.downloading = &_downloading;

    registerShutdownHook();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const uint64_t updateId = ++s_nextUpdateId;
    // The reference and the map entry come before the thread starts, so whatever the worker posts
    // can find its manager, and the manager outlives the worker.
    retain();
    runningUpdates()[updateId] = this;
    // Reset after the join, when no earlier worker can still be reading it, and before the new one
    // starts.
    _cancel = false;
    try
    {
        // The lambda's own copy of job lives as long as the thread runs, so runWorker can take it
        // by reference.
        _worker = std::thread([scheduler, updateId, job] { runWorker(scheduler, updateId, job); });
    }
    catch (const std::system_error&)
    {
        // No thread was started, so no worker will end this update: the entry, the flag and the
        // reference are undone here.
        runningUpdates().erase(updateId);
        _downloading = false;
        postError(ErrorCode::CREATE_FILE);
        release();
    }
}

// A thread joining itself would be a deadlock error, hence the id check. With no worker, or one
// already joined, this returns at once.
void AssetsManager::joinWorker()
{
    if (_worker.joinable() && _worker.get_id() != std::this_thread::get_id())
        _worker.join();
}

// Posted at the end of a worker's run. It ends an update that posted no outcome; after postOutcome
// the id is gone and this does nothing.
void AssetsManager::finishUpdate(uint64_t updateId)
{
    AssetsManager* manager = runningManager(updateId);
    if (manager == nullptr)
        return;
    manager->joinWorker();
    runningUpdates().erase(updateId);
    manager->release();
}

void AssetsManager::registerShutdownHook()
{
    Director* director = Director::getInstance();
    if (s_hookedDirector == director)
        return;
    s_hookedDirector = director;
    director->addShutdownHook(&AssetsManager::cancelAllUpdates);
}

void AssetsManager::cancelAllUpdates()
{
    s_hookedDirector = nullptr;
    // Emptying the map first means that functions already posted for these updates find no
    // manager.
    const std::map<uint64_t, AssetsManager*> updates = std::exchange(runningUpdates(), {});
    // The flags are set before the first join, so the workers wind down side by side and the wait
    // is for the slowest, not for the sum.
    for (const auto& [id, manager] : updates)
        manager->_cancel = true;
    for (const auto& [id, manager] : updates)
        manager->joinWorker();
    // Their posted functions are dropped with the scheduler; the references they stood for go here.
    for (const auto& [id, manager] : updates)
        manager->release();
}

// ---- the worker

void AssetsManager::runWorker(Scheduler* scheduler, uint64_t updateId, const UpdateJob& job)
{
    // Runs on the worker thread: prepares and locks the work folder, downloads unless a matching
    // package is there, then installs. downloadPackage and installPackage post their own outcomes.
    const std::string parentPath = UpdateInstallFolders::parentOf(job.storagePath);
    const std::string name = UpdateInstallFolders::nameOf(job.storagePath);
    auto fail = [&](ErrorCode code)
    {
        postOutcome(scheduler, updateId,
                    [code](AssetsManager* manager)
                    {
                        if (manager->_delegate != nullptr)
                            manager->_delegate->onError(code);
                    });
    };
    // A failed step gives -1, which the steps after it pass on until it ends in a single
    // CREATE_FILE error.
    const ScopedDescriptor parent(UpdateInstallFolders::makeFolders(parentPath)
                                      ? ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : -1);
    if (parent.get() >= 0 && ::mkdirat(parent.get(), (name + kWorkSuffix).c_str(), 0755) != 0 &&
        errno != EEXIST)
        appendToLog("can not create directory " + parentPath + name + kWorkSuffix);
    const ScopedDescriptor work(parent.get() >= 0 ? openFolder(parent.get(), name + kWorkSuffix) : -1);
    // Taken without waiting, so a second updater on the same storage folder, in this process or
    // another, fails instead of writing into the same staging folder. The lock lasts until work
    // closes, through download and install.
    if (work.get() < 0 || ::flock(work.get(), LOCK_EX | LOCK_NB) != 0)
    {
        appendToLog("can not lock the work folder of " + job.storagePath);
        fail(ErrorCode::CREATE_FILE);
    }
    else if ((!job.downloadedVersion.empty() && job.downloadedVersion == job.version) ||
             downloadPackage(scheduler, updateId, job, work.get()))
    {
        // The package was downloaded just now or by an earlier run whose recorded version equals
        // the wanted one; an empty record does not count.
        installPackage(scheduler, updateId, job, parent.get(), work.get());
    }
    // The manager still exists here: an outcome already posted joins this thread before it
    // releases the reference.
    job.downloading->store(false);
    scheduler->performFunctionInMainThread([updateId] { finishUpdate(updateId); });
}

// Returns true when the whole package is in the work folder. On failure it has posted the outcome
// itself, so runWorker adds nothing.
bool AssetsManager::downloadPackage(Scheduler* scheduler, uint64_t updateId, const UpdateJob& job,
                                    int workFolder)
{
    auto fail = [&](ErrorCode code)
    {
        postOutcome(scheduler, updateId,
                    [code](AssetsManager* manager)
                    {
                        if (manager->_delegate != nullptr)
                            manager->_delegate->onError(code);
                    });
        return false;
    };
    // O_TRUNC starts from an empty file, so a partial download is not resumed. O_NOFOLLOW refuses
    // a symbolic link under the package name.
    const ScopedDescriptor file(
        ::openat(workFolder, kPackageFileName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0)
        return fail(ErrorCode::CREATE_FILE);

    network::CurlOptions options = transferOptions(job.caBundlePath, job.limits.maxPackageBytes);
    uint64_t packageBytes = 0;
    // Gets the body piece by piece. write may take fewer bytes than offered or be interrupted by a
    // signal, so the loop goes on until the allowed part is written or an error stops it. A piece
    // not written in full returns false.
    options.bodySink = [&file, &job, &packageBytes](const char* data, size_t bytes)
    {
        const size_t allowed = job.fault.downloadBytesAllowed(packageBytes, bytes);
        size_t written = 0;
        while (written < allowed)
        {
            const ssize_t count = ::write(file.get(), data + written, allowed - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            written += static_cast<size_t>(count);
        }
        packageBytes += written;
        job.fault.atDownloaded(packageBytes);
        char message[64];
        std::snprintf(message, sizeof(message), "downloadPackege %d/%d", static_cast<int>(bytes),
                      static_cast<int>(written));
        appendToLog(message);
        return written == bytes;
    };
    options.progressObserver = [scheduler, updateId](curl_off_t total, curl_off_t received)
    {
        // 512 of 2048 bytes gives 25; fractions are cut off, and an unknown total gives 0.
        const int percent =
            total > 0 ? static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100.0)
                      : 0;
        // Posts when the percentage changes, not at each callback. The posted function reads
        // s_percent as it runs, so it may report a newer figure than the one that caused it.
        if (s_percent.exchange(percent) == percent)
            return;
        postFromWorker(scheduler, updateId,
                       [](AssetsManager* manager)
                       {
                           if (manager->_delegate != nullptr)
                               manager->_delegate->onProgress(s_percent.load());
                       });
    };
    std::unique_ptr<network::CurlSession> session = network::CurlSession::create(job.packageUrl, options);
    if (session == nullptr || !finishTransferSetup(*session, job.connectionTimeout, job.limits.allowHttp))
        return fail(ErrorCode::NETWORK);
    // Lets cancelAllUpdates stop a long transfer; otherwise its join would wait for the download
    // to end.
    session->setCancelFlag(job.cancel);
    const network::CurlResponse response = session->perform();
    logHeaders(response.rawHeaders, &AssetsManager::appendToLog);
    if (!response.completed)
    {
        appendToLog("download package failed: " + response.error);
        return fail(ErrorCode::NETWORK);
    }
    // A completed transfer may have delivered a server's error page, which must not pass for the
    // package.
    if (response.httpStatus != 200)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "download package code http error code is %d/%ld", 0,
                      response.httpStatus);
        appendToLog(message);
        return fail(ErrorCode::HTTP_STATUS);
    }
    struct stat info
    {
    };
    // The data goes to disk before the version is recorded; a record ahead of it could make a
    // later run install a package lost in a power cut.
    if (::fsync(file.get()) != 0 || ::fstat(file.get(), &info) != 0)
        return fail(ErrorCode::CREATE_FILE);
    char message[64];
    std::snprintf(message, sizeof(message), " %lld", static_cast<long long>(info.st_size));
    appendToLog("succeed downloading package " + network::loggableUrl(job.packageUrl) + message);
    // Recorded before the install has a result, so if the program ends during the install, the
    // next update can skip the download.
    postFromWorker(scheduler, updateId,
                   [key = job.downloadedVersionKey, version = job.version](AssetsManager*)
                   {
                       UserDefault::getInstance()->setStringForKey(key.c_str(), version);
                       UserDefault::getInstance()->flush();
                   });
    return true;
}

// The order matters: link the current files, unpack over them, write the version file, sync, swap,
// clean up, report. A failure before the swap discards the staging folder. The folders are passed
// in open, and the work folder's lock is held throughout.
void AssetsManager::installPackage(Scheduler* scheduler, uint64_t updateId, const UpdateJob& job,
                                   int parentFolder, int workFolder)
{
    const std::string parentPath = UpdateInstallFolders::parentOf(job.storagePath);
    const std::string name = UpdateInstallFolders::nameOf(job.storagePath);
    const std::string stagingName = name + kStagingSuffix;
    const std::string packagePath = parentPath + name + kWorkSuffix + "/" + kPackageFileName;
    // A package that does not install is dropped, so the next update downloads it again.
    auto fail = [&]
    {
        // Also done on cancellation, after which no outcome is posted and finishUpdate is left to
        // end the update.
        DirectoryRemoval::removeTree(parentPath + stagingName);
        if (job.cancel->load())
            return; // shutdown: the package stays for the next run
        ::unlinkat(workFolder, kPackageFileName, 0);
        // The record goes with the package: left in place, it would make the next update skip the
        // download and look for a file that is gone.
        postOutcome(scheduler, updateId,
                    [key = job.downloadedVersionKey](AssetsManager* manager)
                    {
                        UserDefault::getInstance()->setStringForKey(key.c_str(), "");
                        UserDefault::getInstance()->flush();
                        if (manager->_delegate != nullptr)
                            manager->_delegate->onError(ErrorCode::UNCOMPRESS);
                    });
    };
    // An interrupted install may have left this folder behind. mkdirat fails if the name still
    // exists, so staging starts out empty.
    if (!DirectoryRemoval::removeTree(parentPath + stagingName) ||
        ::mkdirat(parentFolder, stagingName.c_str(), 0755) != 0)
    {
        appendToLog("can not create directory " + parentPath + stagingName);
        return fail();
    }
    const ScopedDescriptor staging(openFolder(parentFolder, stagingName));
    // Negative when the storage folder does not exist yet, as on a first install; staging then
    // stays empty until the unpacking. Otherwise the current files are carried over, so a package
    // needs to hold just what changed.
    const ScopedDescriptor live(openFolder(parentFolder, name));
    if (staging.get() < 0 ||
        (live.get() >= 0 && !UpdateInstallFolders::copyAsHardLinks(live.get(), staging.get(), job.cancel)))
        return fail();
    UpdatePackageUnpacker unpacker(&AssetsManager::appendToLog,
                                   {job.limits.maxUnpackedBytes, job.limits.maxEntries}, job.cancel);
    unpacker.setEntryObserver([&job](uint64_t index) { job.fault.atEntry(index); });
    if (!unpacker.unpack(packagePath, staging.get(), job.storagePath))
        return fail();
    // After the unpacking, so an entry of the same name in the package cannot replace it. It goes
    // live with the swap, which lets installedVersion tell what the folder holds.
    if (!InstalledVersionFile::write(staging.get(), job.versionKey, job.version))
    {
        appendToLog("can not write the version file in " + parentPath + stagingName);
        return fail();
    }
    // Synced before the swap, so the live name does not come to stand for data that is not yet on
    // disk. This is also the last look at the cancel flag: from here the install runs to its end.
    if (!UpdateInstallFolders::syncFolderTree(staging.get()) || job.cancel->load())
        return fail();
    job.fault.beforeSwap();
    const UpdateInstallFolders::SwapResult swapped =
        UpdateInstallFolders::makeLive(parentFolder, stagingName, name, job.fault.refusesExchange());
    if (swapped == UpdateInstallFolders::SwapResult::Refused ||
        swapped == UpdateInstallFolders::SwapResult::Failed)
    {
        appendToLog("can not install the new version in " + job.storagePath);
        return fail();
    }
    job.fault.afterSwap();
    // The old version (now under the staging name) and the package are no longer needed; gone
    // before the game hears of the update, which ends it.
    DirectoryRemoval::removeTree(parentPath + stagingName);
    ::unlinkat(workFolder, kPackageFileName, 0);
    // job is captured by value because the worker's copy is gone by the time the action runs,
    // after the join.
    postOutcome(scheduler, updateId,
                   [job](AssetsManager* manager)
                   {
                       // Recorded before the delegate is called, so a handler that asks for the
                       // version or starts another update meets the new state. If the program ends
                       // before this, installedVersion catches up from the version file.
                       UserDefault* defaults = UserDefault::getInstance();
                       defaults->setStringForKey(job.versionKey.c_str(), job.version);
                       defaults->setStringForKey(job.downloadedVersionKey.c_str(), "");
                       defaults->flush();
                       // The folder installed into, whatever the storage path is by now.
                       setSearchPath(job.storagePath);
                       // Here, on the thread the caches are used on, before the game makes
                       // anything from the new files: what it makes then shows them.
                       FileUtils::getInstance()->purgeCachedEntries();
                       if (manager->_delegate != nullptr)
                           manager->_delegate->onSuccess();
                   });
}

} // namespace tesmo::extension
