#pragma once

#include "core/Map.h"
#include "core/Ref.h"
#include "core/Timer.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/RelativeData.h"
#include "editor-support/studio/armature/TextureData.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace studio
{

// The process-wide registry of armature data: skeletons, animations and texture descriptions by
// name, and per export file what it brought, so that a file can be unloaded again.
// Only the main thread writes it; every write takes the registry lock, which the loader thread
// takes for the one look-up it makes (an XML animation's bone parents).
class ArmatureDataManager : public tesmo::Ref
{
public:
    // Made and initialised on first use; null if initialisation fails.
    static ArmatureDataManager* getInstance();
    // Purges the sprite-sheet helper and the loader (whose thread ends first), then releases the
    // registry.
    static void destroyInstance();

    ~ArmatureDataManager() override;

    // Clears the three maps.
    virtual bool init();

    // Each stores under the name (replacing and releasing an earlier entry) and appends the name
    // to the config file's record, made when missing.
    void addArmatureData(const std::string& id, ArmatureData* armatureData, const std::string& configFilePath = "");
    void addAnimationData(const std::string& id, AnimationData* animationData, const std::string& configFilePath = "");
    void addTextureData(const std::string& id, TextureData* textureData, const std::string& configFilePath = "");
    // Null for a name not stored. The first look after FileUtils::purgeCachedEntries reads the
    // export files that changed again (DataReaderHelper::readChangedFilesAgain).
    ArmatureData* getArmatureData(const std::string& id);
    AnimationData* getAnimationData(const std::string& id);
    TextureData* getTextureData(const std::string& id);
    // Each erases the entry (released); the file records stay as they are.
    void removeArmatureData(const std::string& id);
    void removeAnimationData(const std::string& id);
    void removeTextureData(const std::string& id);

    const tesmo::Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }
    const tesmo::Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }
    const tesmo::Map<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }

    // Loads an export file now; its listed sprite sheets load with it.
    void addArmatureFileInfo(const std::string& configFilePath);
    // Loads an export file on the loader thread; selector (on target) hears the progress.
    void addArmatureFileInfoAsync(const std::string& configFilePath, tesmo::Ref* target,
                                  tesmo::ScheduleSelector selector);
    // Loads an export file now with the given sprite sheet (its listed ones are not loaded).
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    // Loads an export file on the loader thread; the given sheet loads at once and again when the
    // file completes (the cache ignores a sheet it holds).
    void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                  const std::string& configFilePath, tesmo::Ref* target,
                                  tesmo::ScheduleSelector selector);
    // Unloads what the file brought (data and sheets) and lets it be loaded again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);
    // Replaces what the file loaded under key brought by what it now holds, read now from where
    // its name leads; its sheets stay. For DataReaderHelper::readChangedFilesAgain.
    void readExportAgain(const std::string& key, const std::string& configFilePath, bool autoLoadSheets);

    // Records the sheet under the config file and loads it.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");
    // Makes an empty record for the file unless it has one.
    void addRelativeData(const std::string& configFilePath);
    // The file's record, or null.
    const RelativeData* getRelativeData(const std::string& configFilePath) const;

    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    // The registry lock: held by every write and by the loader thread's look-up.
    static std::mutex& registryMutex();
    // From the loader thread: the parent name of every bone of the registered armature, copied
    // under the registry lock. False when no such armature is registered (or no registry exists).
    static bool copyBoneParents(const std::string& armatureName,
                                std::unordered_map<std::string, std::string>& parents);

protected:
    ArmatureDataManager() = default;

private:
    RelativeData& relativeDataFor(const std::string& configFilePath);
    // Erases the record under key and the data it names (released); returns the record.
    RelativeData forgetDataOf(const std::string& key);

    tesmo::Map<std::string, ArmatureData*> _armatureDatas;
    tesmo::Map<std::string, AnimationData*> _animationDatas;
    tesmo::Map<std::string, TextureData*> _textureDatas;
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, RelativeData> _relativeDatas;
};

} // namespace studio
