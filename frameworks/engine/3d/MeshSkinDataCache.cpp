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

bool MeshSkinDataCache::addMeshSkinData(const std::string& key, const SkinData& skinData)
{
    return _skinData.emplace(key, skinData).second;
}

const SkinData* MeshSkinDataCache::getMeshSkinData(const std::string& key) const
{
    const auto found = _skinData.find(key);
    return found == _skinData.end() ? nullptr : &found->second;
}

} // namespace tesmo
