/*
 * Holds one reference to each stored mesh, taken in addMesh and given back when the entry's files
 * change or the cache is destroyed. getMesh first drops the entries that the stamps report as
 * changed, then looks up the key; its result is borrowed, so a caller that keeps the mesh must
 * retain it.
 */
#include "3d/MeshCache.h"

#include "3d/Mesh.h"

namespace tesmo
{

namespace
{

MeshCache* instance = nullptr;

} // namespace

MeshCache* MeshCache::getInstance()
{
    if (instance == nullptr)
        instance = new MeshCache();
    return instance;
}

void MeshCache::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

MeshCache::MeshCache()
{
    _meshes.max_load_factor(1.0f);
}

MeshCache::~MeshCache()
{
    for (auto& [key, mesh] : _meshes)
        mesh->release();
}

Mesh* MeshCache::getMesh(const std::string& key)
{
    // Sprites showing a mesh of a changed model keep it.
    for (const std::string& changed : _stamps.takeChanged())
    {
        if (const auto stale = _meshes.find(changed); stale != _meshes.end())
        {
            stale->second->release();
            _meshes.erase(stale);
        }
    }
    const auto found = _meshes.find(key);
    return found == _meshes.end() ? nullptr : found->second;
}

bool MeshCache::addMesh(const std::string& key, Mesh* mesh, std::vector<FileStampedEntries::File> modelFiles)
{
    // Tested before retain, so a refused mesh keeps its reference count.
    if (mesh == nullptr || _meshes.count(key) != 0)
        return false;
    mesh->retain();
    _meshes.emplace(key, mesh);
    _stamps.stampAsRead(key, std::move(modelFiles));
    return true;
}

} // namespace tesmo
