/*
 * Keeps one retained animation per key in a single instance made on first use. Each entry is
 * stamped with the bundle file it was read from, and a lookup first drops the entries whose files
 * changed, so that the caller misses and loads them again.
 */
#include "3d/Animation3DCache.h"

#include "3d/Animation3D.h"

namespace tesmo
{

namespace
{

Animation3DCache* instance = nullptr;

} // namespace

Animation3DCache* Animation3DCache::getInstance()
{
    if (instance == nullptr)
        instance = new Animation3DCache();
    return instance;
}

void Animation3DCache::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

Animation3DCache::Animation3DCache()
{
    _animations.max_load_factor(1.0f);
}

Animation3DCache::~Animation3DCache()
{
    for (auto& [key, animation] : _animations)
        animation->release();
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation,
                                    const FileStampedEntries::File& bundleFile)
{
    // The first animation under a key stays; a later one is neither retained nor stamped.
    if (animation == nullptr || _animations.count(key) != 0)
        return;
    animation->retain();
    _animations.emplace(key, animation);
    _stamps.stampAsRead(key, {bundleFile});
}

Animation3D* Animation3DCache::getAnimation(const std::string& key)
{
    // Animates running on a changed bundle's animation keep it.
    for (const std::string& changed : _stamps.takeChanged())
    {
        if (const auto stale = _animations.find(changed); stale != _animations.end())
        {
            // Gives up only the cache's reference, so other holders are unaffected.
            stale->second->release();
            _animations.erase(stale);
        }
    }
    const auto found = _animations.find(key);
    return found == _animations.end() ? nullptr : found->second;
}

} // namespace tesmo
