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

bool Sprite3DMaterialCache::addSprite3DMaterial(const std::string& key, Texture2D* tex)
{
    if (_materials.count(key) != 0)
        return false;
    if (tex != nullptr)
        tex->retain();
    _materials.emplace(key, tex);
    return true;
}

Texture2D* Sprite3DMaterialCache::getSprite3DMaterial(const std::string& key) const
{
    const auto found = _materials.find(key);
    return found == _materials.end() ? nullptr : found->second;
}

} // namespace tesmo
