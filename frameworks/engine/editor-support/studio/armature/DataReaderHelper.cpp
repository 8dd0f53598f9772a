#include "editor-support/studio/armature/DataReaderHelper.h"

#include "core/Director.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "core/Utils.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureBinaryReader.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/ArmatureJsonReader.h"
#include "editor-support/studio/armature/ArmatureXmlReader.h"
#include "editor-support/studio/armature/TextureData.h"
#include "platform/FailedFiles.h"
#include "platform/FileStampedEntries.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace studio
{

namespace
{

const tesmo::FileReader kExportReader("DataReaderHelper");

DataReaderHelper* s_dataReaderHelper = nullptr;
// Files loaded or queued, by their keys (DataReaderHelper::configKey); main thread only.
std::vector<std::string> s_configFileList;
// The loaded files as they were when first read, by the names they were asked by: one changed
// since, or whose name now leads to another file, is read again at the next look.
tesmo::FileStampedEntries s_configFileStamps;

// How a loaded file was asked for, so that it can be read again the same way.
struct AskedConfigFile
{
    std::string name;
    bool autoLoadSheets = false;
};
std::unordered_map<std::string, AskedConfigFile> s_askedConfigFiles;
// Files that did not decode, by their keys: skipped while they stay as they were, read again once
// written again (a game that fetches its exports repairs them under the same name).
tesmo::FailedFiles s_undecodableFiles;

bool managerAutoLoadsSheets()
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    return manager != nullptr && manager->isAutoLoadSpriteFile();
}

void noteConfigFile(const std::string& filePath)
{
    const std::string key = DataReaderHelper::configKey(filePath);
    s_configFileList.push_back(key);
    // Stamped before it is read: a file written while it is read is read again.
    s_configFileStamps.stampAsRead(key, {tesmo::FileStampedEntries::File::asked(filePath)});
    s_askedConfigFiles[key] = {filePath, managerAutoLoadsSheets()};
}

std::string baseFilePathOf(const std::string& filePath)
{
    const size_t slash = filePath.find_last_of('/');
    return slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
}

// The reason referencedFileRefusal gives for a name that resolved to no file.
constexpr const char* kNotFound = "is not found";

// Where a file that is not found was looked for, quoted: its full path, or when its name resolved
// to none, the name below each search path in the order they are searched.
std::string placesLookedIn(const std::string& name, const std::string& fullPath)
{
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    std::vector<std::string> places;
    if (files->isAbsolutePath(fullPath))
        places.push_back(fullPath);
    else
        for (const std::string& folder : files->getSearchPaths())
            places.push_back(tesmo::FileUtils::normalPath(folder + name));
    std::string text;
    for (const std::string& place : places)
        text += (text.empty() ? "\"" : ", \"") + place + "\"";
    return text.empty() ? "\"" + name + "\"" : text;
}

std::string extensionOf(const std::string& filePath)
{
    const size_t dot = filePath.find_last_of('.');
    return dot == std::string::npos ? std::string() : filePath.substr(dot);
}

// -1 for an extension no reader takes.
int configTypeOf(const std::string& filePath)
{
    const std::string extension = extensionOf(filePath);
    if (extension == ".xml")
        return AsyncStruct::Xml;
    if (extension == ".json" || extension == ".ExportJson")
        return AsyncStruct::Json;
    if (extension == ".csb")
        return AsyncStruct::Binary;
    return -1;
}

// The whole file; empty when it cannot be read.
std::string readWholeFile(const std::string& filePath)
{
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    tesmo::Data data = files->getDataFromFile(files->fullPathForFilename(filePath));
    if (data.isNull())
        return std::string();
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

// Text readers stop at the first NUL byte.
std::string textUpToNul(const std::string& content)
{
    return content.substr(0, std::min(content.size(), std::strlen(content.c_str())));
}

void forgetConfigFile(const std::string& filePath)
{
    const std::string key = DataReaderHelper::configKey(filePath);
    auto it = std::find(s_configFileList.rbegin(), s_configFileList.rend(), key);
    if (it != s_configFileList.rend())
        s_configFileList.erase(std::next(it).base());
    s_configFileStamps.forget(key);
    s_askedConfigFiles.erase(key);
}

// A file that gave no bytes is not taken as loaded, so that loading it again reads it.
void forgetUnreadable(const std::string& filePath)
{
    tesmo::log(
        "DataReaderHelper: \"%s\" cannot be read (missing or empty); nothing of it is loaded, and a later "
        "call loading it reads it again",
        filePath.c_str());
    forgetConfigFile(filePath);
}

// A file that did not decode is not taken as loaded either, but is named once until it changes.
void forgetUndecodable(const std::string& filePath, const std::string& failure)
{
    const std::string key = DataReaderHelper::configKey(filePath);
    s_undecodableFiles.name(key, kExportReader, (failure + "; nothing of it is loaded").c_str());
    forgetConfigFile(filePath);
}

void decode(int configType, const std::string& content, DataInfo& dataInfo)
{
    // An unreadable file was logged when it was read.
    if (content.empty())
        return;
    switch (configType)
    {
    case AsyncStruct::Xml:
        DataReaderHelper::addDataFromCache(textUpToNul(content), &dataInfo);
        break;
    case AsyncStruct::Json:
        DataReaderHelper::addDataFromJsonCache(textUpToNul(content), &dataInfo);
        break;
    case AsyncStruct::Binary:
        DataReaderHelper::addDataFromBinaryCache(reinterpret_cast<const unsigned char*>(content.data()),
                                                 content.size(), &dataInfo);
        break;
    default:
        break;
    }
}

void releaseTarget(AsyncStruct& request)
{
    if (request.target != nullptr)
        request.target->release();
    request.target = nullptr;
}

} // namespace

DataInfo::~DataInfo()
{
    for (DecodedArmatureObject& entry : decoded)
        entry.object->release();
}

DataReaderHelper* DataReaderHelper::getInstance()
{
    if (s_dataReaderHelper == nullptr)
        s_dataReaderHelper = new DataReaderHelper();
    return s_dataReaderHelper;
}

void DataReaderHelper::purge()
{
    s_configFileList.clear();
    s_configFileStamps.clear();
    s_askedConfigFiles.clear();
    s_undecodableFiles = {};
    DataReaderHelper* helper = s_dataReaderHelper;
    s_dataReaderHelper = nullptr;
    if (helper == nullptr)
        return;
    // Stopped now even when a progress call up the stack still holds it.
    helper->shutdown();
    helper->release();
}

DataReaderHelper::~DataReaderHelper()
{
    shutdown();
    if (s_dataReaderHelper == this)
        s_dataReaderHelper = nullptr;
}

std::string DataReaderHelper::configKey(const std::string& filePath)
{
    return tesmo::FileUtils::getInstance()->fullPathForFilename(filePath);
}

void DataReaderHelper::readChangedFilesAgain()
{
    for (const std::string& key : s_configFileStamps.takeChanged())
    {
        const auto asked = s_askedConfigFiles.find(key);
        if (asked == s_askedConfigFiles.end())
            continue;
        const AskedConfigFile file = std::move(asked->second);
        s_askedConfigFiles.erase(asked);
        std::erase(s_configFileList, key);
        if (ArmatureDataManager* manager = ArmatureDataManager::getInstance())
            manager->readExportAgain(key, file.name, file.autoLoadSheets);
    }
}

bool DataReaderHelper::isConfigFileLoaded(const std::string& filePath)
{
    readChangedFilesAgain();
    return std::find(s_configFileList.begin(), s_configFileList.end(), configKey(filePath)) !=
           s_configFileList.end();
}

bool DataReaderHelper::isLoadedOrFailedAsItIs(const std::string& filePath)
{
    return isConfigFileLoaded(filePath) || s_undecodableFiles.failedAsItIs(configKey(filePath));
}

void DataReaderHelper::addDataFromFile(const std::string& filePath)
{
    if (isLoadedOrFailedAsItIs(filePath))
        return;
    noteConfigFile(filePath);

    const int configType = configTypeOf(filePath);
    if (configType < 0)
        return;
    const std::string content = readWholeFile(filePath);
    if (content.empty())
    {
        forgetUnreadable(filePath);
        return;
    }

    DataInfo dataInfo;
    dataInfo.filename = filePath;
    dataInfo.baseFilePath = baseFilePathOf(filePath);
    decode(configType, content, dataInfo);
    if (!dataInfo.failure.empty())
        forgetUndecodable(filePath, dataInfo.failure);
}

float DataReaderHelper::progress() const
{
    if (_asyncRefTotalCount == 0)
        return 1.0f;
    return static_cast<float>(_asyncRefTotalCount - _asyncRefCount) / static_cast<float>(_asyncRefTotalCount);
}

void DataReaderHelper::addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                                            const std::string& filePath, tesmo::Ref* target,
                                            tesmo::ScheduleSelector selector)
{
    if (isLoadedOrFailedAsItIs(filePath))
    {
        if (target != nullptr && selector != nullptr)
        {
            // The callback may load again or destroy the registry (and with it this helper).
            tesmo::KeepAlive keepSelf(this);
            tesmo::KeepAlive keepTarget(target);
            const float reported = _asyncRefCount == 0 && _asyncRefTotalCount == 0 ? 1.0f : progress();
            (target->*selector)(reported);
        }
        return;
    }
    noteConfigFile(filePath);

    if (_loadingThread == nullptr)
        startLoaderThread();
    if (_asyncRefCount == 0)
        scheduleStep();
    ++_asyncRefCount;
    ++_asyncRefTotalCount;
    if (target != nullptr)
        target->retain();

    auto request = std::make_unique<AsyncStruct>();
    request->filename = filePath;
    request->baseFilePath = baseFilePathOf(filePath);
    request->target = target;
    request->selector = selector;
    request->autoLoadSpriteFile = managerAutoLoadsSheets();
    request->imagePath = imagePath;
    request->plistPath = plistPath;
    request->fileContent = readWholeFile(filePath);
    if (request->fileContent.empty())
    {
        forgetUnreadable(filePath);
    }
    // Any other extension is read as XML.
    request->configType = std::max(configTypeOf(filePath), 0);

    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _asyncStructQueue.push_back(std::move(request));
    }
    _sleepCondition.notify_one();
}

void DataReaderHelper::startLoaderThread()
{
    _needQuit = false;
    _loadingThread = std::make_unique<std::thread>(&DataReaderHelper::loadData, this);
    // A thread never joined ends the process: the engine's shutdown stops it.
    tesmo::Director::getInstance()->addShutdownHook([] { DataReaderHelper::purge(); });
}

void DataReaderHelper::loadData()
{
    while (true)
    {
        std::unique_ptr<AsyncStruct> request;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            _sleepCondition.wait(lock, [this] { return _needQuit || !_asyncStructQueue.empty(); });
            if (_needQuit)
                return;
            request = std::move(_asyncStructQueue.front());
            _asyncStructQueue.pop_front();
        }

        auto dataInfo = std::make_unique<DataInfo>();
        dataInfo->filename = request->filename;
        dataInfo->baseFilePath = request->baseFilePath;
        const int configType = request->configType;
        std::string content = std::move(request->fileContent);
        dataInfo->asyncStruct = std::move(request);
        decode(configType, content, *dataInfo);

        std::lock_guard<std::mutex> lock(_resultQueueMutex);
        _dataQueue.push_back(std::move(dataInfo));
    }
}

void DataReaderHelper::registerDecoded(DataInfo& dataInfo)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    std::vector<DecodedArmatureObject> decoded;
    decoded.swap(dataInfo.decoded);
    for (DecodedArmatureObject& entry : decoded)
    {
        if (manager != nullptr)
        {
            switch (entry.kind)
            {
            case DecodedArmatureObject::Armature:
                manager->addArmatureData(entry.name, static_cast<ArmatureData*>(entry.object), dataInfo.filename);
                break;
            case DecodedArmatureObject::Animation:
                manager->addAnimationData(entry.name, static_cast<AnimationData*>(entry.object), dataInfo.filename);
                break;
            case DecodedArmatureObject::Texture:
                manager->addTextureData(entry.name, static_cast<TextureData*>(entry.object), dataInfo.filename);
                break;
            }
        }
        entry.object->release();
    }
}

void DataReaderHelper::loadListedSheet(const std::string& basePath, const std::string& name,
                                       const std::string& filePath)
{
    const std::string plistPath = basePath + name + ".plist";
    const std::string fullPath = tesmo::FileUtils::getInstance()->fullPathForFilename(plistPath);
    if (!tesmo::utils::isReferencedFileAllowed(name + ".plist", fullPath))
    {
        // Logged by the name the export gives, without the extension it adds; a sheet not found
        // also by where it was looked for, since the name is taken beside the export.
        std::string reason = tesmo::utils::referencedFileRefusal(name + ".plist", fullPath);
        if (reason == kNotFound)
            reason += " (looked for " + placesLookedIn(plistPath, fullPath) + ")";
        tesmo::utils::logUnloadedReference("DataReaderHelper", filePath, name, reason.c_str());
        return;
    }
    if (ArmatureDataManager* manager = ArmatureDataManager::getInstance())
        manager->addSpriteFrameFromFile(plistPath, basePath + name + ".png", filePath);
}

void DataReaderHelper::loadListedSheets(DataInfo& dataInfo)
{
    AsyncStruct& request = *dataInfo.asyncStruct;
    if (!request.imagePath.empty() && !request.plistPath.empty())
    {
        if (ArmatureDataManager* manager = ArmatureDataManager::getInstance())
            manager->addSpriteFrameFromFile(request.plistPath, request.imagePath, dataInfo.filename);
    }
    for (const std::string& name : dataInfo.configFileQueue)
        loadListedSheet(request.baseFilePath, name, dataInfo.filename);
}

void DataReaderHelper::addDataAsyncCallBack(float /*dt*/)
{
    std::unique_ptr<DataInfo> dataInfo;
    {
        std::lock_guard<std::mutex> lock(_resultQueueMutex);
        if (_dataQueue.empty())
            return;
        dataInfo = std::move(_dataQueue.front());
        _dataQueue.pop_front();
    }
    // A progress call may load again, remove the file or destroy the registry and this helper.
    tesmo::KeepAlive keepSelf(this);

    registerDecoded(*dataInfo);
    loadListedSheets(*dataInfo);
    if (!dataInfo->failure.empty())
        forgetUndecodable(dataInfo->filename, dataInfo->failure);

    --_asyncRefCount;
    const float reported = progress();
    tesmo::Ref* target = dataInfo->asyncStruct->target;
    const tesmo::ScheduleSelector selector = dataInfo->asyncStruct->selector;
    dataInfo->asyncStruct->target = nullptr; // released below, after the call
    dataInfo.reset();
    if (_asyncRefCount == 0)
    {
        _asyncRefTotalCount = 0;
        unscheduleStep();
    }

    if (target != nullptr && selector != nullptr)
        (target->*selector)(reported);
    if (target != nullptr)
        target->release();
}

void DataReaderHelper::removeConfigFile(const std::string& configFile)
{
    forgetConfigFile(configFile);
}

void DataReaderHelper::scheduleStep()
{
    if (_stepScheduled)
        return;
    tesmo::Director::getInstance()->getScheduler()->schedule(
        static_cast<tesmo::ScheduleSelector>(&DataReaderHelper::addDataAsyncCallBack), this, 0.0f, false);
    _stepScheduled = true;
}

void DataReaderHelper::unscheduleStep()
{
    if (!_stepScheduled)
        return;
    _stepScheduled = false;
    tesmo::Director* director = tesmo::Director::getInstanceIfCreated();
    if (director != nullptr && director->getScheduler() != nullptr)
        director->getScheduler()->unschedule(
            static_cast<tesmo::ScheduleSelector>(&DataReaderHelper::addDataAsyncCallBack), this);
}

void DataReaderHelper::shutdown()
{
    unscheduleStep();
    if (_loadingThread != nullptr)
    {
        {
            std::lock_guard<std::mutex> lock(_requestQueueMutex);
            _needQuit = true;
        }
        _sleepCondition.notify_all();
        _loadingThread->join();
        _loadingThread.reset();
    }
    // Loads still waiting or decoded are dropped: their targets and objects released, no progress.
    std::deque<std::unique_ptr<AsyncStruct>> requests;
    std::deque<std::unique_ptr<DataInfo>> results;
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        requests.swap(_asyncStructQueue);
    }
    {
        std::lock_guard<std::mutex> lock(_resultQueueMutex);
        results.swap(_dataQueue);
    }
    for (auto& request : requests)
        releaseTarget(*request);
    for (auto& result : results)
        releaseTarget(*result->asyncStruct);
    _asyncRefCount = 0;
    _asyncRefTotalCount = 0;
}

} // namespace studio

namespace studio
{

void DataReaderHelper::addDataFromCache(const std::string& content, DataInfo* dataInfo)
{
    if (dataInfo != nullptr)
        ArmatureXmlReader::read(content, *dataInfo);
}

void DataReaderHelper::addDataFromJsonCache(const std::string& content, DataInfo* dataInfo)
{
    if (dataInfo != nullptr)
        ArmatureJsonReader::read(content, *dataInfo);
}

void DataReaderHelper::addDataFromBinaryCache(const unsigned char* content, size_t length, DataInfo* dataInfo)
{
    if (dataInfo != nullptr)
        ArmatureBinaryReader::read(content, length, *dataInfo);
}

} // namespace studio
