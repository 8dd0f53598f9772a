/*
 * Holds one reference to each non-null texture under its key and gives it back when the entry
 * goes. Adds and lookups first clear out entries whose files changed, so the map follows the file
 * stamps, which share its keys. The single instance is made on first use.
 */
#include "3d/Sprite3DMaterialCache.h"

#include "renderer/Texture2D.h"

namespace tesmo
{

namespace
{

Sprite3DMaterialCache* instance = nullptr;

} // namespace

Sprite3DMaterialCache* Sprite3DMaterialCache::getInstance()
{
    if (instance == nullptr)
        instance = new Sprite3DMaterialCache();
    return instance;
}

void Sprite3DMaterialCache::destroyInstance()
{
    delete instance;
    // Without this, the next getInstance would return the deleted cache instead of building a new
    // one.
    instance = nullptr;
}

Sprite3DMaterialCache::Sprite3DMaterialCache()
{
    _materials.max_load_factor(1.0f);
}

Sprite3DMaterialCache::~Sprite3DMaterialCache()
{
    for (auto& [key, texture] : _materials)
    {
        if (texture != nullptr)
            texture->release();
    }
}

bool Sprite3DMaterialCache::addSprite3DMaterial(const std::string& key, Texture2D* tex,
                                                std::vector<FileStampedEntries::File> modelFiles)
{
    dropChangedFiles();
    if (_materials.count(key) != 0)
        return false;
    // Matched by one release, in dropChangedFiles or the destructor. A null texture is stored too,
    // so its key counts as taken.
    if (tex != nullptr)
        tex->retain();
    _materials.emplace(key, tex);
    _stamps.stampAsRead(key, std::move(modelFiles));
    return true;
}

Texture2D* Sprite3DMaterialCache::getSprite3DMaterial(const std::string& key)
{
    dropChangedFiles();
    const auto found = _materials.find(key);
    // A key stored with a null texture answers like a missing one.
    return found == _materials.end() ? nullptr : found->second;
}

void Sprite3DMaterialCache::dropChangedFiles()
{
    for (const std::string& changed : _stamps.takeChanged())
    {
        if (const auto stale = _materials.find(changed); stale != _materials.end())
        {
            if (stale->second != nullptr)
                stale->second->release();
            _materials.erase(stale);
        }
    }
}

} // namespace tesmo
