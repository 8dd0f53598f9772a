#pragma once

#include "core/Node.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tesmo
{
class Scheduler;
}

namespace tesmo::extension
{

class AssetsManagerDelegateProtocol;

// The hot updater. It fetches a version file, and when its text differs from the installed
// version, downloads one zip package over verified https on a worker thread, unpacks it beside
// the storage folder and swaps it in atomically, together with a file naming its version; the
// folder installed into then goes in front of the search paths. A failed or interrupted update leaves the
// previous version live. The delegate hears every result on the main thread, in a later frame.
class AssetsManager : public Node
{
public:
    enum class ErrorCode
    {
        CREATE_FILE = 0,
        NETWORK = 1,
        NO_NEW_VERSION = 2,
        UNCOMPRESS = 3,
        HTTP_STATUS = 4,
    };

    // The deployment settings the updater reads.
    static constexpr const char* kAllowHttpSetting = "TESMO_UPDATE_ALLOW_HTTP";
    static constexpr const char* kMaxPackageBytesSetting = "TESMO_UPDATE_MAX_PACKAGE_BYTES";
    static constexpr const char* kMaxUnpackedBytesSetting = "TESMO_UPDATE_MAX_UNPACKED_BYTES";
    static constexpr const char* kMaxEntriesSetting = "TESMO_UPDATE_MAX_ENTRIES";
    static constexpr size_t kMaxVersionBytes = 64 * 1024;
    static constexpr size_t kMaxLogBytes = 64 * 1024;
    static constexpr const char* kPackageFileName = "tesmo-update-temp-package.zip";

    // Null strings count as empty.
    AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                  const char* storagePath = nullptr);
    ~AssetsManager() override;

    // A manager whose own delegate forwards to the callbacks, skipping empty ones; autoreleased.
    static AssetsManager* create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                 std::function<void(int)> errorCallback,
                                 std::function<void(int)> progressCallback,
                                 std::function<void()> successCallback);

    // True when the version file names a version other than the installed one. Blocks the caller
    // for the request; false, touching nothing, while an update runs.
    virtual bool checkUpdate();
    // Checks, then downloads and installs on a worker thread; nothing while an update runs.
    virtual void update();
    using Node::update; // the per-frame update stays

    const char* getPackageUrl() const { return _packageUrl.c_str(); }
    void setPackageUrl(const char* packageUrl);
    const char* getVersionFileUrl() const { return _versionFileUrl.c_str(); }
    void setVersionFileUrl(const char* versionFileUrl);
    const char* getStoragePath() const { return _storagePath.c_str(); }
    void setStoragePath(const char* storagePath);
    void setConnectionTimeout(unsigned int timeout) { _connectionTimeout = timeout; }
    unsigned int getConnectionTimeout() const { return _connectionTimeout; }

    // Replaces the current delegate only; a delegate made by create stays owned by the manager.
    void setDelegate(AssetsManagerDelegateProtocol* delegate) { _delegate = delegate; }
    AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }

    std::string getVersion();
    void deleteVersion();
    std::string keyOfVersion() const;
    std::string keyOfDownloadedVersion() const;

    // A copy of the updater's shared log, whole texts only.
    std::string getAssetsManagerLog() const;

    // The key of the prefix for a package URL: MurmurHash2 of the URL seeded with 0 after the
    // byte count, printed as a signed 32-bit number. Stored installations depend on its form.
    static std::string keyWithHash(const char* prefix, const std::string& url);

    // Whether an update of this manager is under way.
    bool isUpdating() const { return _downloading.load(); }

    // Called with each manager as it is destroyed, for side tables keyed by managers (the script
    // delegates). Main thread only.
    using DestructionObserver = void (*)(AssetsManager*);
    static void addDestructionObserver(DestructionObserver observer);

    // For tests: the last percentage reported by any manager.
    static int getLastPercent();

protected:
    // Puts the folder (ending in "/") in front of the search paths, once.
    static void setSearchPath(const std::string& folder);

private:
    struct Limits
    {
        uint64_t maxPackageBytes;
        uint64_t maxUnpackedBytes;
        uint64_t maxEntries;
        bool allowHttp;
    };
    struct UpdateJob;

    static void appendToLog(const std::string& text);
    static void checkStoragePath(std::string& path);
    static Limits readLimits();
    bool isAllowedUrl(const std::string& url) const;
    // Why a URL that isAllowedUrl refuses is refused, and how plain http can be allowed.
    static std::string refusalReason(const std::string& url);
    // The refusal in the updater's log and the engine's, the URL without its secrets.
    static void logRefusedUrl(const char* what, const std::string& url);
    bool checkVersion();
    // The installed version: the recorded one, unless the storage folder's version file shows
    // that a later install became live without being recorded; that one is recorded then.
    std::string installedVersion();
    // The package and the old version an install left behind, when no update holds the folder.
    static void dropInstallLeftovers(const std::string& storagePath);
    // Runs the action on the main thread in a later frame, the manager kept alive until then.
    void postFromCaller(std::function<void(AssetsManager*)> action);
    void postError(ErrorCode code);
    static void postFromWorker(Scheduler* scheduler, uint64_t updateId,
                               std::function<void(AssetsManager*)> action);
    // How the update ended: run once the update is over, so the action may start the next one.
    static void postOutcome(Scheduler* scheduler, uint64_t updateId, std::function<void(AssetsManager*)> action);
    static void runWorker(Scheduler* scheduler, uint64_t updateId, const UpdateJob& job);
    static bool downloadPackage(Scheduler* scheduler, uint64_t updateId, const UpdateJob& job,
                                int workFolder);
    static void installPackage(Scheduler* scheduler, uint64_t updateId, const UpdateJob& job,
                               int parentFolder, int workFolder);
    static void finishUpdate(uint64_t updateId);
    static void registerShutdownHook();
    static void cancelAllUpdates();
    void joinWorker();

    std::string _storagePath;
    std::string _version;
    std::string _packageUrl;
    std::string _versionFileUrl;
    std::string _downloadedVersion;
    unsigned int _connectionTimeout = 0;
    AssetsManagerDelegateProtocol* _delegate = nullptr;
    std::unique_ptr<AssetsManagerDelegateProtocol> _ownedDelegate;
    std::atomic<bool> _downloading{false};
    std::atomic<bool> _cancel{false};
    std::thread _worker;
    uint64_t _serial = 0;

    static std::mutex s_logMutex;
    static std::string _assetsManagerLog;
};

} // namespace tesmo::extension
