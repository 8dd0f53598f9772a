#pragma once

#include "3d/SkinData.h"
#include "platform/FileStampedEntries.h"

#include <string>
#include <unordered_map>

namespace tesmo
{

// The skin data read from bundles, by full path, "#" and skin name, so that every sprite of a
// model builds its own bones without reading the bundle again.
class MeshSkinDataCache
{
public:
    static MeshSkinDataCache* getInstance();
    static void destroyInstance();

    // False, changing nothing, when the key is already there. The entry lasts while the bundle
    // stays as it was read.
    bool addMeshSkinData(const std::string& key, const SkinData& skinData,
                         const FileStampedEntries::File& bundleFile = {});
    // The stored data, or null; null also when the bundle changed and files were purged since.
    // Skins keep their own copies of the bones, so a dropped entry frees nothing they use.
    const SkinData* getMeshSkinData(const std::string& key);
    size_t size() const { return _skinData.size(); }

    ~MeshSkinDataCache() = default;
    MeshSkinDataCache(const MeshSkinDataCache&) = delete;
    MeshSkinDataCache& operator=(const MeshSkinDataCache&) = delete;

private:
    MeshSkinDataCache();

    std::unordered_map<std::string, SkinData> _skinData;
    FileStampedEntries _stamps;
};

} // namespace tesmo
