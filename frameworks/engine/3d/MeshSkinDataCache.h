#pragma once

#include "3d/SkinData.h"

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

    // False, changing nothing, when the key is already there.
    bool addMeshSkinData(const std::string& key, const SkinData& skinData);
    // The stored data, or null.
    const SkinData* getMeshSkinData(const std::string& key) const;
    size_t size() const { return _skinData.size(); }

    ~MeshSkinDataCache() = default;
    MeshSkinDataCache(const MeshSkinDataCache&) = delete;
    MeshSkinDataCache& operator=(const MeshSkinDataCache&) = delete;

private:
    MeshSkinDataCache();

    std::unordered_map<std::string, SkinData> _skinData;
};

} // namespace tesmo
