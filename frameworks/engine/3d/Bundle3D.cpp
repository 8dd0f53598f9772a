/*
 * Keeps one 3D bundle open and turns its records into mesh, skin, material and animation data.
 * Loading picks the binary or JSON reader by the file's ending, and later requests follow the same
 * choice; the binary reader is implemented here. Opening a binary file reads its signature,
 * version and reference table, after which a request seeks through that table to its record and
 * reads field by field, so the order of the reads is the file's layout. All requests share one
 * reader and its position, which each sets anew by seeking. A bundle has to be loaded before
 * anything is requested from it.
 */
#include "3d/Bundle3D.h"

#include "3d/ModelPath.h"
#include "core/Utils.h"
#include "platform/FileUtils.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tesmo
{

namespace
{

// Compared with the type field of the reference table; records of other types are passed over.
constexpr uint32_t kTypeAnimations = 3;
constexpr uint32_t kTypeMaterial = 16;
constexpr uint32_t kTypeMesh = 34;
constexpr uint32_t kTypeMeshSkin = 36;

constexpr size_t kMatrixBytes = 16 * 4;
// The least a string is taken to occupy in the size checks, whatever its text adds.
constexpr size_t kStringBytes = 4;
// A key time, a rotation, a scale and a translation.
constexpr size_t kKeyFrameBytes = 4 * (1 + 4 + 3 + 3);

std::string cutShort(const char* record)
{
    return std::string("its ") + record + " record is cut short or counts more than the file holds";
}

Bundle3D* instance = nullptr;

// 4 × the component count, without overflowing for counts no layout can have.
int attribSizeBytesOf(long long size)
{
    // Counts come unchecked from the file. Within the limit the result is at most 4 × 1048576 =
    // 4194304, which fits an int; beyond it the size becomes 0. The wide parameter keeps an
    // unsigned 4294967295 from turning into -1 on the way in.
    constexpr long long kLimit = 1 << 20;
    return size < -kLimit || size > kLimit ? 0 : static_cast<int>(4 * size);
}

} // namespace

Bundle3D* Bundle3D::getInstance()
{
    if (instance == nullptr)
        instance = new Bundle3D();
    return instance;
}

void Bundle3D::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

Bundle3D::~Bundle3D()
{
    clear();
}

void Bundle3D::clear()
{
    if (_isBinary)
    {
        _binaryBuffer.clear();
        // The reader points into _binaryBuffer, so it must let go whenever the buffer is emptied.
        _binaryReader.init(nullptr, 0);
        _references.clear();
    }
    else
    {
        // Strings of a document parsed in place lie in _jsonBuffer, so the document is emptied
        // before its buffer is freed.
        _jsonReader.SetNull();
        _jsonBuffer.reset();
    }
}

bool Bundle3D::load(const std::string& path)
{
    // Forgetting the path of a changed bundle keeps the early return below from answering with its
    // old contents.
    for (const std::string& changed : _openStamp.takeChanged())
    {
        if (changed == _path)
            _path.clear();
    }
    if (!path.empty() && path == _path)
        return true;
    // Stamped before the read: a file rewritten while it is being read then differs from its
    // stamp, where a later stamp would hide the change.
    const FileStampedEntries::File file = FileStampedEntries::File::now(path);
    getModelRelativePath(path);
    // Stands when neither ending matches; a loader that fails puts its own reason in its place.
    _error = "its name ends in neither \".c3b\" nor \".c3t\"";

    const std::string ending = model_path::lowerCaseEnding(path);
    bool loaded = false;
    if (ending == ".c3t")
    {
        // Set before the loader runs, because clear, its first step, and all later requests go by
        // this flag.
        _isBinary = false;
        loaded = loadJson(path);
    }
    else if (ending == ".c3b")
    {
        _isBinary = true;
        loaded = loadBinary(path);
    }
    // After a failure the path, file and stamp are all emptied, so the same path is read again
    // next time.
    _path = loaded ? path : std::string();
    _openFile = loaded ? file : FileStampedEntries::File();
    _openStamp.clear();
    _openStamp.stampAsRead(_path, {_openFile});
    return loaded;
}

void Bundle3D::getModelRelativePath(const std::string& path)
{
    const std::string directory = model_path::directoryOf(path);
    // The full directory is kept beside the relative one because texturePathOf checks names
    // against it.
    _modelDirectory = directory;
    for (const std::string& searchPath : FileUtils::getInstance()->getSearchPaths())
    {
        if (!searchPath.empty() && directory.find(searchPath) != std::string::npos)
        {
            _modelRelativePath = directory.substr(searchPath.size());
            return;
        }
    }
    // Outside every search path the texture is found beside the bundle, not beside the bundle
    // opened before it.
    _modelRelativePath = directory;
}

std::string Bundle3D::texturePathOf(const std::string& name) const
{
    if (name.empty() || utils::resolveInsideReadableFolders(_modelDirectory, name).empty())
        return {};
    // The name is checked from the full directory but joined to the relative one. Nothing is put
    // between the two parts, so the relative path has to bring its own separator. Callers take an
    // empty result as a refusal.
    return _modelRelativePath + name;
}

bool Bundle3D::fail(std::string reason)
{
    _error = std::move(reason);
    // Its bytes are not kept open: the next load reads the file again, which a download retried in
    // place may have completed by then.
    _path.clear();
    return false;
}

bool Bundle3D::noRecord()
{
    // Unlike fail, this keeps _path: the bundle itself is in order, and loading it again can still
    // return at once.
    _error.clear();
    return false;
}

bool Bundle3D::loadMeshData(const std::string& /*id*/, MeshData* meshdata)
{
    if (meshdata == nullptr)
        return fail("no mesh data to fill");
    return _isBinary ? loadMeshDataBinary(meshdata) : loadMeshDataJson(meshdata);
}

bool Bundle3D::loadSkinData(const std::string& /*id*/, SkinData* skindata)
{
    if (skindata == nullptr)
        return fail("no skin data to fill");
    return _isBinary ? loadSkinDataBinary(skindata) : loadSkinDataJson(skindata);
}

bool Bundle3D::loadMaterialData(const std::string& /*id*/, MaterialData* materialdata)
{
    if (materialdata == nullptr)
        return fail("no material data to fill");
    return _isBinary ? loadMaterialDataBinary(materialdata) : loadMaterialDataJson(materialdata);
}

bool Bundle3D::loadAnimationData(const std::string& /*id*/, Animation3DData* animationdata)
{
    if (animationdata == nullptr)
        return fail("no animation data to fill");
    return _isBinary ? loadAnimationDataBinary(animationdata) : loadAnimationDataJson(animationdata);
}

unsigned int Bundle3D::parseGLType(const std::string& str)
{
    if (str == "GL_FLOAT")
        return GL_FLOAT;
    if (str == "GL_UNSIGNED_INT")
        return GL_UNSIGNED_INT;
    // Any other name gives 0, which the JSON mesh loader stores as the attribute's type.
    return 0;
}

int Bundle3D::parseGLProgramAttribute(const std::string& str)
{
    // The position in this table is the attribute number, so \"VERTEX_ATTRIB_TEX_COORD\" gives 2.
    // The binary loader stores the file's own usage number in the same field, so reordering the
    // names would make the two formats disagree.
    static const char* const kNames[] = {"VERTEX_ATTRIB_POSITION", "VERTEX_ATTRIB_COLOR",
                                         "VERTEX_ATTRIB_TEX_COORD", "VERTEX_ATTRIB_NORMAL",
                                         "VERTEX_ATTRIB_BLEND_WEIGHT", "VERTEX_ATTRIB_BLEND_INDEX"};
    for (int i = 0; i < 6; ++i)
    {
        if (str == kNames[i])
            return i;
    }
    return -1;
}

// ---- Binary ----

bool Bundle3D::loadBinary(const std::string& path)
{
    clear();
    _binaryBuffer = FileUtils::getInstance()->getDataFromFile(path);
    // Also drops whatever has been read so far, so no half-filled reference table is left behind.
    const auto failed = [this](const char* reason)
    {
        clear();
        return fail(reason);
    };
    if (_binaryBuffer.isNull() || _binaryBuffer.getSize() == 0)
        return failed("it cannot be read, or it is empty");
    _binaryReader.init(reinterpret_cast<char*>(_binaryBuffer.getBytes()), _binaryBuffer.getSize());

    char signature[4] = {};
    // The fourth signature byte is a zero, hence a comparison of four bytes and not of text.
    if (_binaryReader.read(signature, 1, 4) != 4 || std::memcmp(signature, "C3B\0", 4) != 0)
        return failed("it does not start with the \".c3b\" signature");
    unsigned char version[2] = {};
    if (_binaryReader.read(version, 1, 2) == 2 && (version[0] != 0 || (version[1] != 1 && version[1] != 2)))
        return failed("its version is neither 0.1 nor 0.2");

    uint32_t referenceCount = 0;
    // Each entry takes at least 12 bytes: the id, then a type and an offset of four bytes each.
    // With 100 bytes left, 8 entries pass and 9 are refused, before the table is resized.
    if (!readCount(&referenceCount, kStringBytes + 8))
        return failed("its reference table is cut short or counts more than the file holds");
    _references.resize(referenceCount);
    for (Reference& reference : _references)
    {
        reference.id = _binaryReader.readString();
        if (reference.id.empty() || !_binaryReader.read(&reference.type) || !_binaryReader.read(&reference.offset))
            return failed("its reference table is cut short or names a record without an id");
    }
    return true;
}

bool Bundle3D::readCount(uint32_t* count, size_t minElementBytes)
{
    // Checks the least possible size only, so elements with longer strings can still run out later
    // and the reads that follow need their own checks. A count of zero passes. The reader is left
    // just after the count.
    return _binaryReader.read(count) && static_cast<size_t>(*count) * minElementBytes <= _binaryReader.remaining();
}

bool Bundle3D::seekToFirstType(uint32_t type, const char* record)
{
    // The first entry of the type decides: if its offset is bad the request fails, even when a
    // later entry of that type would be readable.
    for (const Reference& reference : _references)
    {
        if (reference.type == type)
            return _binaryReader.seek(static_cast<long>(reference.offset), 0) ||
                   fail(std::string("its ") + record + " record lies past the end of the file");
    }
    return noRecord();
}

bool Bundle3D::loadMeshDataBinary(MeshData* meshdata)
{
    if (!seekToFirstType(kTypeMesh, "mesh"))
        return false;
    // Reset only once the record is found, so the caller's data is untouched when the bundle has
    // no mesh.
    meshdata->resetData();

    uint32_t attribCount = 0;
    // Eight bytes per attribute: its usage and its size.
    if (!readCount(&attribCount, 8))
        return fail(cutShort("mesh"));
    if (attribCount < 1)
        return fail("its mesh record has no vertex attribute");
    meshdata->attribCount = static_cast<int>(attribCount);
    meshdata->attribs.resize(attribCount);
    for (MeshVertexAttrib& attrib : meshdata->attribs)
    {
        uint32_t usage = 0;
        uint32_t size = 0;
        if (!_binaryReader.read(&usage) || !_binaryReader.read(&size))
            return fail(cutShort("mesh"));
        attrib.vertexAttrib = static_cast<int>(usage);
        attrib.size = static_cast<GLint>(size);
        // The binary record carries no component type, so each attribute is taken as floats.
        attrib.type = GL_FLOAT;
        attrib.attribSizeBytes = attribSizeBytesOf(size);
    }

    uint32_t vertexFloats = 0;
    if (!readCount(&vertexFloats, 4))
        return fail(cutShort("mesh"));
    if (vertexFloats == 0)
        return fail("its mesh record has no vertex");
    // Counts floats and not vertices: 24 vertices of 8 floats each are stored as 192.
    meshdata->vertexSizeInFloat = static_cast<int>(vertexFloats);
    meshdata->vertex.resize(vertexFloats);
    if (_binaryReader.read(meshdata->vertex.data(), 4, vertexFloats) != static_cast<ssize_t>(vertexFloats))
        return fail(cutShort("mesh"));

    uint32_t indexCount = 0;
    // Indices are two bytes each. Zero of them is accepted, unlike zero vertex floats.
    if (!readCount(&indexCount, 2))
        return fail(cutShort("mesh"));
    meshdata->numIndex = static_cast<int>(indexCount);
    meshdata->indices.resize(indexCount);
    return _binaryReader.read(meshdata->indices.data(), 2, indexCount) == static_cast<ssize_t>(indexCount) ||
           fail(cutShort("mesh"));
}

bool Bundle3D::loadSkinDataBinary(SkinData* skindata)
{
    if (!seekToFirstType(kTypeMeshSkin, "skin"))
        return false;
    skindata->resetData();

    Mat4 matrix;
    // Read only to move past it; the matrix that follows is likewise overwritten by the first
    // bone's.
    _binaryReader.readString();
    uint32_t skinBoneCount = 0;
    if (!_binaryReader.readMatrix(matrix.m) || !readCount(&skinBoneCount, kStringBytes + kMatrixBytes))
        return fail(cutShort("skin"));
    for (uint32_t i = 0; i < skinBoneCount; ++i)
    {
        // Name and inverse bind pose are added in step, so index i means the same bone in both
        // lists.
        skindata->skinBoneNames.push_back(_binaryReader.readString());
        if (!_binaryReader.readMatrix(matrix.m))
            return fail(cutShort("skin"));
        skindata->inverseBindPoseMatrices.push_back(matrix);
    }
    skindata->skinBoneOriginMatrices.resize(skindata->skinBoneNames.size(), Mat4::IDENTITY);

    const std::string rootName = _binaryReader.readString();
    Mat4 rootTransform;
    _binaryReader.readMatrix(rootTransform.m);
    skindata->rootBoneIndex = skindata->getOrAddBoneIndex(rootName);
    skindata->setBoneRestPose(skindata->rootBoneIndex, rootTransform);

    uint32_t linkCount = 0;
    // A record that ends after the root bone is complete: the skeleton then has no links.
    if (!_binaryReader.read(&linkCount))
        return true;
    // At least 72 bytes per link: two strings and a matrix.
    if (static_cast<size_t>(linkCount) * (2 * kStringBytes + kMatrixBytes) > _binaryReader.remaining())
        return fail(cutShort("skin"));
    for (uint32_t i = 0; i < linkCount; ++i)
    {
        const std::string boneName = _binaryReader.readString();
        const std::string parentName = _binaryReader.readString();
        if (!_binaryReader.readMatrix(matrix.m))
            return fail(cutShort("skin"));
        const int boneIndex = skindata->getOrAddBoneIndex(boneName);
        skindata->setBoneRestPose(boneIndex, matrix);
        // A parent may be named before the link that describes it. It gets its index here, and its
        // rest pose when its own link is read.
        const int parentIndex = skindata->getOrAddBoneIndex(parentName);
        skindata->boneChild[parentIndex].push_back(boneIndex);
    }
    return true;
}

bool Bundle3D::loadMaterialDataBinary(MaterialData* materialdata)
{
    if (!seekToFirstType(kTypeMaterial, "material"))
        return false;
    const std::string texturePath = texturePathOf(_binaryReader.readString());
    // An empty name also ends here as a failure, whereas loadMaterialDataJson accepts a material
    // without one.
    if (texturePath.empty())
        return fail("its material names no texture inside the resource folders");
    materialdata->texturePath = texturePath;
    return true;
}

bool Bundle3D::loadAnimationDataBinary(Animation3DData* animationdata)
{
    if (!seekToFirstType(kTypeAnimations, "animation"))
        return false;
    animationdata->resetData();
    _binaryReader.readString();

    uint32_t boneAnimationCount = 0;
    if (!_binaryReader.read(&animationdata->_totalTime) || !readCount(&boneAnimationCount, kStringBytes + 4))
        return fail(cutShort("animation"));
    for (uint32_t i = 0; i < boneAnimationCount; ++i)
    {
        const std::string boneName = _binaryReader.readString();
        uint32_t keyFrameCount = 0;
        if (!readCount(&keyFrameCount, kKeyFrameBytes))
            return fail(cutShort("animation"));
        // Taking the references creates the three entries at once, so a bone with no key frames
        // still appears in each map with an empty list. A bone listed twice has its later keys
        // appended to the same lists.
        auto& rotations = animationdata->_rotationKeys[boneName];
        auto& scales = animationdata->_scaleKeys[boneName];
        auto& translations = animationdata->_translationKeys[boneName];
        for (uint32_t k = 0; k < keyFrameCount; ++k)
        {
            float keyTime = 0.0f;
            float rotation[4];
            float scale[3];
            float translation[3];
            // The file order is time, rotation, scale, translation, 44 bytes in all. Each key
            // frame holds all three, so a bone's three lists share their length and key times.
            if (!_binaryReader.read(&keyTime) || _binaryReader.read(rotation, 4, 4) != 4 ||
                _binaryReader.read(scale, 4, 3) != 3 || _binaryReader.read(translation, 4, 3) != 3)
                return fail(cutShort("animation"));
            rotations.push_back({keyTime, Quaternion(rotation)});
            scales.push_back({keyTime, Vec3(scale[0], scale[1], scale[2])});
            translations.push_back({keyTime, Vec3(translation[0], translation[1], translation[2])});
        }
    }
    return true;
}

} // namespace tesmo
