#pragma once

#include "platform/FileStampedEntries.h"

#include <string>
#include <unordered_map>

namespace tesmo
{

class Animation3D;

// Loaded animations by full path, "#" and animation name.
class Animation3DCache
{
public:
    static Animation3DCache* getInstance();
    static void destroyInstance();

    // Nothing happens when the key is already there. The entry lasts while the bundle stays as
    // it was read.
    void addAnimation(const std::string& key, Animation3D* animation, const FileStampedEntries::File& bundleFile = {});
    // Null also when the bundle changed and files were purged since the animation was stored.
    Animation3D* getAnimation(const std::string& key);
    size_t size() const { return _animations.size(); }

    ~Animation3DCache();
    Animation3DCache(const Animation3DCache&) = delete;
    Animation3DCache& operator=(const Animation3DCache&) = delete;

private:
    Animation3DCache();

    std::unordered_map<std::string, Animation3D*> _animations;
    FileStampedEntries _stamps;
};

} // namespace tesmo
