#pragma once

#include "core/Ref.h"
#include "core/Timer.h"
#include "editor-support/studio/armature/DataInfo.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace studio
{

// Loads armature export files into ArmatureDataManager, each once, by extension: ".xml",
// ".json"/".ExportJson" or ".csb". An asynchronous load reads the file on the calling thread,
// decodes it on the loader thread and, one finished file per frame on the main thread, registers
// its objects, loads its sprite sheets and reports the progress.
class DataReaderHelper : public tesmo::Ref
{
public:
    static DataReaderHelper* getInstance();
    // Forgets the loaded files and destroys the singleton (stopping its thread).
    static void purge();
    // The factor the XML and JSON readers multiply positions by; always 1.
    static float getPositionReadScale() { return 1.0f; }

    ~DataReaderHelper() override;

    void addDataFromFile(const std::string& filePath);
    // Image and plist path may be empty; target and selector may be null.
    void addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                              const std::string& filePath, tesmo::Ref* target, tesmo::ScheduleSelector selector);
    // The per-frame main-thread step, scheduled while loads are pending.
    void addDataAsyncCallBack(float dt);
    // Forgets a loaded file so that it can be loaded again.
    void removeConfigFile(const std::string& configFile);

    // The top-level readers: XML text, JSON text, binary bytes.
    static void addDataFromCache(const std::string& content, DataInfo* dataInfo);
    static void addDataFromJsonCache(const std::string& content, DataInfo* dataInfo);
    static void addDataFromBinaryCache(const unsigned char* content, size_t length, DataInfo* dataInfo);

    // A sheet an export names under "config_file_path" (without extension), loaded on the main
    // thread from base path + name + ".plist"/".png" under the file's record; a name that is
    // absolute or leaves the readable folders loads nothing (a log line).
    static void loadListedSheet(const std::string& basePath, const std::string& name, const std::string& filePath);

    // Once per FileUtils::purgeCachedEntries, at the first look after it: each loaded file that
    // changed, or whose name now leads to another file, is read again the way it was loaded,
    // replacing what it brought into the registry (armatures already made keep theirs).
    static void readChangedFilesAgain();
    // Whether the path is in the list of loaded (or queued) files; reads changed files again first.
    static bool isConfigFileLoaded(const std::string& filePath);
    // The same, or the file did not decode and has not changed since: either way it is not read.
    static bool isLoadedOrFailedAsItIs(const std::string& filePath);
    // What a file is known by in that list and in the registry's records: its resolved full path,
    // which every spelling of its name shares, so that one file is read once.
    static std::string configKey(const std::string& filePath);

protected:
    DataReaderHelper() = default;

private:
    void startLoaderThread();
    void loadData();
    // Unschedules the step, stops the thread after the request in hand and drops what waits.
    void shutdown();
    void scheduleStep();
    void unscheduleStep();
    float progress() const;
    static void registerDecoded(DataInfo& dataInfo);
    static void loadListedSheets(DataInfo& dataInfo);

    std::condition_variable _sleepCondition;
    std::unique_ptr<std::thread> _loadingThread;
    // Guards the request queue and the quit flag; the loader sleeps on it.
    std::mutex _requestQueueMutex;
    std::mutex _resultQueueMutex;
    int _asyncRefCount = 0;
    int _asyncRefTotalCount = 0;
    bool _stepScheduled = false;
    std::atomic<bool> _needQuit{false};
    std::deque<std::unique_ptr<AsyncStruct>> _asyncStructQueue;
    std::deque<std::unique_ptr<DataInfo>> _dataQueue;
};

} // namespace studio
