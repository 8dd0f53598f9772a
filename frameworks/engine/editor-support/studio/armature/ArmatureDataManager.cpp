/*
 * Keeps decoded armature, animation and texture data by name, plus one record per export file of
 * the names and sheets that came with it, so that a file's data can be dropped or read again as a
 * whole. The add methods open that record, set whether sheets load automatically and then pass the
 * work to DataReaderHelper. Changes to the three maps happen under one registry mutex, and objects
 * pushed out of them are released after it is unlocked. That mutex is not recursive, so code
 * holding it must not call a method that locks it.
 */
#include "editor-support/studio/armature/ArmatureDataManager.h"

#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/SpriteFrameCacheHelper.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <algorithm>
#include <vector>

namespace studio
{

namespace
{
// Written on the main thread under the registry lock, read by the loader thread under it.
ArmatureDataManager* s_sharedArmatureDataManager = nullptr;

// Objects a registry write lets go of, released once the lock is dropped: a release may reach
// the script engine, which must never run under the lock.
class DeferredReleases
{
public:
    DeferredReleases() = default;
    // A copy would release the same objects a second time.
    DeferredReleases(const DeferredReleases&) = delete;
    DeferredReleases& operator=(const DeferredReleases&) = delete;
    ~DeferredReleases()
    {
        for (tesmo::Ref* object : _objects)
            object->release();
    }

    // Has to run before the map is changed: after an insert the key would lead to the new object,
    // after an erase to nothing. A key that is not stored is ignored.
    template <typename V>
    void keep(const tesmo::Map<std::string, V>& map, const std::string& key)
    {
        if (V object = map.at(key))
        {
            // This extra reference keeps the map's own release, which happens under the lock, from
            // being the last one.
            object->retain();
            _objects.push_back(object);
        }
    }

private:
    std::vector<tesmo::Ref*> _objects;
};

template <typename V>
void storeEntry(tesmo::Map<std::string, V>& map, std::vector<std::string>& names, const std::string& id, V object)
{
    // Declared before the lock on purpose. Locals are destroyed in reverse order, so the mutex is
    // unlocked first and the releases follow.
    DeferredReleases releases;
    std::lock_guard<std::mutex> lock(ArmatureDataManager::registryMutex());
    // Repeated ids are listed repeatedly; forgetDataOf copes, since the second erase of a name
    // finds nothing.
    names.push_back(id);
    releases.keep(map, id);
    map.insert(id, object);
}

// Takes out the map entry alone. The file's record still lists the name, so forgetDataOf has to
// accept names that are no longer stored.
template <typename V>
void eraseEntry(tesmo::Map<std::string, V>& map, const std::string& id)
{
    DeferredReleases releases;
    std::lock_guard<std::mutex> lock(ArmatureDataManager::registryMutex());
    releases.keep(map, id);
    map.erase(id);
}

} // namespace

std::mutex& ArmatureDataManager::registryMutex()
{
    // A local static is built on the first call, and the language guarantees that this happens
    // once even if two threads arrive together.
    static std::mutex mutex;
    return mutex;
}

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    // Read without the lock, which holds up because the pointer is written on the main thread;
    // call this from that thread.
    if (s_sharedArmatureDataManager != nullptr)
        return s_sharedArmatureDataManager;
    auto* manager = new ArmatureDataManager();
    if (!manager->init())
    {
        delete manager;
        return nullptr;
    }
    // Taken after init and the possible delete, since init and the destructor both lock the same
    // mutex and would deadlock.
    std::lock_guard<std::mutex> lock(registryMutex());
    s_sharedArmatureDataManager = manager;
    return manager;
}

void ArmatureDataManager::destroyInstance()
{
    // The helpers are purged while the manager is still registered.
    SpriteFrameCacheHelper::purge();
    DataReaderHelper::purge();
    ArmatureDataManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        manager = s_sharedArmatureDataManager;
        // Cleared under the lock, so copyBoneParents sees either the whole manager or null. The
        // release below waits until after the block because the destructor locks again.
        s_sharedArmatureDataManager = nullptr;
    }
    if (manager != nullptr)
        manager->release();
}

ArmatureDataManager::~ArmatureDataManager()
{
    // Released after the lock is dropped, as every registry write does.
    tesmo::Map<std::string, ArmatureData*> armatures;
    tesmo::Map<std::string, AnimationData*> animations;
    tesmo::Map<std::string, TextureData*> textures;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        // A manager that was never published, or was already detached by destroyInstance, must not
        // clear the pointer to another one.
        if (s_sharedArmatureDataManager == this)
            s_sharedArmatureDataManager = nullptr;
        armatures = std::move(_armatureDatas);
        animations = std::move(_animationDatas);
        textures = std::move(_textureDatas);
    }
    _relativeDatas.clear();
}

bool ArmatureDataManager::init()
{
    // The maps are declared ahead of the lock so that old contents moved into them are released
    // after it is dropped.
    tesmo::Map<std::string, ArmatureData*> armatures;
    tesmo::Map<std::string, AnimationData*> animations;
    tesmo::Map<std::string, TextureData*> textures;
    std::lock_guard<std::mutex> lock(registryMutex());
    armatures = std::move(_armatureDatas);
    animations = std::move(_animationDatas);
    textures = std::move(_textureDatas);
    return true;
}

RelativeData& ArmatureDataManager::relativeDataFor(const std::string& configFilePath)
{
    // Indexing creates an empty record for an unknown file, so a reference always comes back. No
    // lock is taken here.
    return _relativeDatas[DataReaderHelper::configKey(configFilePath)];
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
                                          const std::string& configFilePath)
{
    storeEntry(_armatureDatas, relativeDataFor(configFilePath).armatures, id, armatureData);
}

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
                                           const std::string& configFilePath)
{
    storeEntry(_animationDatas, relativeDataFor(configFilePath).animations, id, animationData);
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
                                         const std::string& configFilePath)
{
    storeEntry(_textureDatas, relativeDataFor(configFilePath).textures, id, textureData);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id)
{
    // Comes before the lookup because rereading a changed file can replace the entry. A pointer
    // fetched earlier may then be gone unless its holder retained it.
    DataReaderHelper::readChangedFilesAgain();
    return _armatureDatas.at(id);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id)
{
    DataReaderHelper::readChangedFilesAgain();
    return _animationDatas.at(id);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id)
{
    DataReaderHelper::readChangedFilesAgain();
    return _textureDatas.at(id);
}

void ArmatureDataManager::removeArmatureData(const std::string& id)
{
    eraseEntry(_armatureDatas, id);
}

void ArmatureDataManager::removeAnimationData(const std::string& id)
{
    eraseEntry(_animationDatas, id);
}

void ArmatureDataManager::removeTextureData(const std::string& id)
{
    eraseEntry(_textureDatas, id);
}

void ArmatureDataManager::addRelativeData(const std::string& configFilePath)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    // Called for its side effect: the record exists afterwards even if the file adds nothing.
    relativeDataFor(configFilePath);
}

const RelativeData* ArmatureDataManager::getRelativeData(const std::string& configFilePath) const
{
    // Uses find, so that asking about an unknown file returns null and leaves no empty record
    // behind.
    auto it = _relativeDatas.find(DataReaderHelper::configKey(configFilePath));
    return it == _relativeDatas.end() ? nullptr : &it->second;
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath)
{
    {
        // The inner block ends the lock before the sprite-frame cache is called, which keeps the
        // sheet's loading outside it.
        std::lock_guard<std::mutex> lock(registryMutex());
        relativeDataFor(configFilePath).plistFiles.push_back(plistPath);
    }
    SpriteFrameCacheHelper::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath)
{
    addRelativeData(configFilePath);
    // Set before the read begins, as the flag is to apply to this load; the overloads that are
    // given a sheet turn it off instead.
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath, tesmo::Ref* target,
                                                   tesmo::ScheduleSelector selector)
{
    addRelativeData(configFilePath);
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->addDataFromFileAsync("", "", configFilePath, target, selector);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath)
{
    addRelativeData(configFilePath);
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                                   const std::string& configFilePath, tesmo::Ref* target,
                                                   tesmo::ScheduleSelector selector)
{
    addRelativeData(configFilePath);
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->addDataFromFileAsync(imagePath, plistPath, configFilePath, target, selector);
    // Runs at once on the calling thread and does not wait for the asynchronous read to finish.
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

// Takes the finished key, not a path. An unknown key gives an empty record, so the loops do
// nothing. The record is returned because the caller still needs its sheet list.
RelativeData ArmatureDataManager::forgetDataOf(const std::string& key)
{
    RelativeData record;
    {
        DeferredReleases releases;
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = _relativeDatas.find(key);
        if (it != _relativeDatas.end())
        {
            // Moved out before the erase, since the loops below go through its names after the
            // entry is gone.
            record = std::move(it->second);
            _relativeDatas.erase(it);
        }
        for (const std::string& name : record.armatures)
        {
            releases.keep(_armatureDatas, name);
            _armatureDatas.erase(name);
        }
        for (const std::string& name : record.animations)
        {
            releases.keep(_animationDatas, name);
            _animationDatas.erase(name);
        }
        for (const std::string& name : record.textures)
        {
            releases.keep(_textureDatas, name);
            _textureDatas.erase(name);
        }
    }
    return record;
}

void ArmatureDataManager::readExportAgain(const std::string& key, const std::string& configFilePath,
                                          bool autoLoadSheets)
{
    // Names the file no longer has go; armatures made from the old data hold it.
    const RelativeData old = forgetDataOf(key);
    // The flag belongs to the manager and not to one load, so it is saved here and put back after
    // the reread.
    const bool autoLoad = _autoLoadSpriteFile;
    _autoLoadSpriteFile = autoLoadSheets;
    // Opens a new record, as forgetDataOf erased the old one.
    addRelativeData(configFilePath);
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
    _autoLoadSpriteFile = autoLoad;
    // Its sheets stay loaded (the sprite-frame cache reads changed ones again) and are unloaded with it.
    std::lock_guard<std::mutex> lock(registryMutex());
    // Old sheets missing from the new list are appended: with old {a, b} and new {b, c} the result
    // is {b, c, a}. The lock is taken after the read, not around it, because storing entries locks
    // the same mutex.
    std::vector<std::string>& plists = relativeDataFor(configFilePath).plistFiles;
    for (const std::string& plist : old.plistFiles)
    {
        if (std::find(plists.begin(), plists.end(), plist) == plists.end())
            plists.push_back(plist);
    }
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath)
{
    // Where the name leads after an update.
    DataReaderHelper::readChangedFilesAgain();
    const RelativeData record = forgetDataOf(DataReaderHelper::configKey(configFilePath));
    // Works on the returned copy of the record, so the cache is called with the mutex unlocked.
    for (const std::string& plist : record.plistFiles)
        tesmo::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

// Copies names as strings while the lock is held, so the caller needs no pointer into the registry
// afterwards. Returns false and leaves parents untouched when there is no manager or no such
// armature; otherwise entries are added or overwritten and others stay.
bool ArmatureDataManager::copyBoneParents(const std::string& armatureName,
                                          std::unordered_map<std::string, std::string>& parents)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    // Uses the pointer directly: getInstance would create a manager here and lock the mutex that
    // is already held.
    if (s_sharedArmatureDataManager == nullptr)
        return false;
    ArmatureData* armature = s_sharedArmatureDataManager->_armatureDatas.at(armatureName);
    if (armature == nullptr)
        return false;
    for (const auto& [boneName, bone] : armature->boneDataDic)
        parents[boneName] = bone->parentName;
    return true;
}

} // namespace studio
