/*
 * Stores parsed skin data by key and drops an entry once its stamped bundle changed. Changed keys
 * are erased before each lookup, so a dropped key can be added afresh.
 */
#include "3d/MeshSkinDataCache.h"

namespace tesmo
{

namespace
{

MeshSkinDataCache* instance = nullptr;

} // namespace

MeshSkinDataCache* MeshSkinDataCache::getInstance()
{
    if (instance == nullptr)
        instance = new MeshSkinDataCache();
    return instance;
}

void MeshSkinDataCache::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

MeshSkinDataCache::MeshSkinDataCache()
{
    _skinData.max_load_factor(1.0f);
}

bool MeshSkinDataCache::addMeshSkinData(const std::string& key, const SkinData& skinData,
                                        const FileStampedEntries::File& bundleFile)
{
    if (!_skinData.emplace(key, skinData).second)
        return false;
    _stamps.stampAsRead(key, {bundleFile});
    return true;
}

const SkinData* MeshSkinDataCache::getMeshSkinData(const std::string& key)
{
    for (const std::string& changed : _stamps.takeChanged())
        _skinData.erase(changed);
    const auto found = _skinData.find(key);
    // The pointer survives later additions, which do not move the elements of an unordered_map,
    // but not the removal of its entry.
    return found == _skinData.end() ? nullptr : &found->second;
}

} // namespace tesmo
