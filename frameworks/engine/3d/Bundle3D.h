#pragma once

#include "3d/Animation3DData.h"
#include "3d/BundleReader.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/SkinData.h"
#include "core/Data.h"
#include "platform/FileStampedEntries.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesmo
{

// Opens one 3D bundle at a time (".c3b" binary or ".c3t" JSON) and reads its mesh, skin,
// material and animation on request; the first record of each kind is read whatever id is
// asked. Every count in a file is checked against what the file still holds before anything
// is allocated. A failed request leaves its reason in getError(). Main thread only.
class Bundle3D
{
public:
    static Bundle3D* getInstance();
    static void destroyInstance();

    // True at once when the path is the open bundle (unless it changed and files were purged
    // since it was read).
    bool load(const std::string& path);
    // The open bundle's full path and its stamp from before it was read: what the caches built
    // from it are stamped with, so that they go when it changed.
    const FileStampedEntries::File& getOpenFile() const { return _openFile; }
    bool loadMeshData(const std::string& id, MeshData* meshdata);
    bool loadSkinData(const std::string& id, SkinData* skindata);
    bool loadMaterialData(const std::string& id, MaterialData* materialdata);
    bool loadAnimationData(const std::string& id, Animation3DData* animationdata);
    void clear();

    // Why the last failed request failed, in words that follow the file's name ("its mesh record
    // ..."); empty when the bundle simply has no record of the kind asked for.
    const std::string& getError() const { return _error; }

    const std::string& getModelRelativePath() const { return _modelRelativePath; }

    static unsigned int parseGLType(const std::string& str);
    static int parseGLProgramAttribute(const std::string& str);

    ~Bundle3D();
    Bundle3D(const Bundle3D&) = delete;
    Bundle3D& operator=(const Bundle3D&) = delete;

protected:
    struct Reference
    {
        std::string id;
        uint32_t type = 0;
        uint32_t offset = 0;
    };

    Bundle3D() = default;

    void getModelRelativePath(const std::string& path);
    bool loadBinary(const std::string& path);
    bool loadMeshDataBinary(MeshData* meshdata);
    bool loadSkinDataBinary(SkinData* skindata);
    bool loadMaterialDataBinary(MaterialData* materialdata);
    bool loadAnimationDataBinary(Animation3DData* animationdata);
    // False, with the reason, when the bundle has no record of the type (the reason then empty)
    // or its offset lies outside the file.
    bool seekToFirstType(uint32_t type, const char* record);
    // Sets the reason and returns false.
    bool fail(std::string reason);
    // No record of the kind asked for: false with an empty reason.
    bool noRecord();
    // Reads a count of elements of at least minElementBytes each; false when the rest of the
    // file cannot hold that many.
    bool readCount(uint32_t* count, size_t minElementBytes);

    bool loadJson(const std::string& path);
    bool loadMeshDataJson(MeshData* meshdata);
    bool loadSkinDataJson(SkinData* skindata);
    bool loadMaterialDataJson(MaterialData* materialdata);
    bool loadAnimationDataJson(Animation3DData* animationdata);

    // The texture path of a name read from the bundle; empty when the name leaves the readable
    // folders.
    std::string texturePathOf(const std::string& name) const;

    std::string _modelRelativePath;
    std::string _modelDirectory;
    std::string _path;
    // The open bundle as it was read; after a purge, a changed one is read again.
    FileStampedEntries::File _openFile;
    FileStampedEntries _openStamp;
    std::string _error;

    std::unique_ptr<char[]> _jsonBuffer;
    rapidjson::Document _jsonReader;

    Data _binaryBuffer;
    BundleReader _binaryReader;
    std::vector<Reference> _references;
    bool _isBinary = false;
};

} // namespace tesmo
