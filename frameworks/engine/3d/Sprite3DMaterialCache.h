#pragma once

#include "platform/FileStampedEntries.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{

class Texture2D;

// The diffuse textures of loaded models, keyed as the mesh cache keys them.
class Sprite3DMaterialCache
{
public:
    static Sprite3DMaterialCache* getInstance();
    // Releases every texture before the texture cache and the GL context go.
    static void destroyInstance();

    // False, changing nothing, when the key is already there. The entry lasts while the files it
    // was read from (model, material library, texture) stay as they were read.
    bool addSprite3DMaterial(const std::string& key, Texture2D* tex,
                             std::vector<FileStampedEntries::File> modelFiles = {});
    // Null also when a file of the entry changed and files were purged since it was stored.
    Texture2D* getSprite3DMaterial(const std::string& key);
    size_t size() const { return _materials.size(); }

    ~Sprite3DMaterialCache();
    Sprite3DMaterialCache(const Sprite3DMaterialCache&) = delete;
    Sprite3DMaterialCache& operator=(const Sprite3DMaterialCache&) = delete;

private:
    Sprite3DMaterialCache();
    // After a purge: drops the materials whose files changed, before a look or an add (which a
    // stale entry would refuse).
    void dropChangedFiles();

    std::unordered_map<std::string, Texture2D*> _materials;
    FileStampedEntries _stamps;
};

} // namespace tesmo
