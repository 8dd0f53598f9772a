#pragma once

#include "platform/FileStampedEntries.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{

class Mesh;

// Meshes shared between the sprites of one model, keyed by the model's full path and "#".
class MeshCache
{
public:
    static MeshCache* getInstance();
    // Releases every mesh while the GL context that owns their buffers still lives.
    static void destroyInstance();

    // Null also when the model file changed since its mesh was stored and files were purged since.
    Mesh* getMesh(const std::string& key);
    // False, changing nothing, when the key is already there. The entry lasts while the files
    // of the model (the model and its texture, which a cached mesh is shown with) stay as read.
    bool addMesh(const std::string& key, Mesh* mesh, std::vector<FileStampedEntries::File> modelFiles = {});
    size_t size() const { return _meshes.size(); }

    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

private:
    MeshCache();

    std::unordered_map<std::string, Mesh*> _meshes;
    FileStampedEntries _stamps;
};

} // namespace tesmo
