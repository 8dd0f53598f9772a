/*
 * Loads a model file into a mesh, an optional skin and a texture, and submits them as one mesh
 * command per draw. The file ending picks one of two loaders, which first ask the mesh and
 * material caches and otherwise parse the file and fill those caches. Each loader sets mesh, skin
 * and texture before building the program state, because the shader choice and the material ID
 * depend on them. The sprite holds its own reference to each of the three until it is replaced or
 * the sprite is destroyed.
 */
#include "3d/Sprite3D.h"

#include "3d/Bundle3D.h"
#include "3d/ModelPath.h"
#include "3d/Mesh.h"
#include "3d/MeshCache.h"
#include "3d/MeshSkin.h"
#include "3d/ObjLoader.h"
#include "3d/Sprite3DMaterialCache.h"
#include "core/Director.h"
#include "core/Utils.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/WhiteTexture.h"

#include <algorithm>
#include <cctype>

namespace tesmo
{

namespace
{

// By the attribute number a MeshVertexAttrib carries.
const char* const kVertexAttribNames[] = {"a_position", "a_color",       "a_texCoord",
                                          "a_normal",   "a_blendWeight", "a_blendIndex"};
// Also the position of "a_texCoord" in the table above.
constexpr int kTexCoordAttrib = 2;
const FileReader kModelReader("Sprite3D");

// A model that cannot be shown is named once, with the reason.
bool refuse(const std::string& path, const std::string& reason)
{
    MissingFileLog::reportRefused(path, kModelReader, reason);
    return false;
}

// Makes the slot own one reference to the new object. Retaining before releasing matters when both
// are the same object: releasing first could destroy it while it is being stored.
template <typename T>
void replaceRetained(T*& slot, T* value)
{
    if (value != nullptr)
        value->retain();
    if (slot != nullptr)
        slot->release();
    slot = value;
}

} // namespace

// The caller gets an autoreleased sprite and must retain it to keep it. A sprite whose load failed
// was never autoreleased, so it is deleted directly.
Sprite3D* Sprite3D::create(const std::string& modelPath)
{
    auto* sprite = new Sprite3D();
    if (!sprite->initWithFile(modelPath))
    {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath)
{
    // The model's own texture is loaded first and then replaced by the given one.
    Sprite3D* sprite = create(modelPath);
    if (sprite != nullptr)
        sprite->setTexture(texturePath);
    return sprite;
}

Sprite3D::~Sprite3D()
{
    replaceRetained(_texture, static_cast<Texture2D*>(nullptr));
    replaceRetained(_mesh, static_cast<Mesh*>(nullptr));
    replaceRetained(_skin, static_cast<MeshSkin*>(nullptr));
}

// The previous mesh, skin and texture are dropped before anything is read, so a failed load does
// not leave the old model's parts in place.
bool Sprite3D::initWithFile(const std::string& path)
{
    setMesh(nullptr);
    setSkin(nullptr);
    replaceRetained(_texture, static_cast<Texture2D*>(nullptr));

    const std::string ending = model_path::lowerCaseEnding(path);
    if (ending == ".obj")
        return loadFromObj(path);
    if (ending == ".c3b" || ending == ".c3t")
        return loadFromC3x(path);
    return refuse(path, "its name ends in neither \".obj\", \".c3b\" nor \".c3t\"");
}

void Sprite3D::setMesh(Mesh* mesh)
{
    replaceRetained(_mesh, mesh);
}

void Sprite3D::setSkin(MeshSkin* skin)
{
    replaceRetained(_skin, skin);
}

// Builds one mesh from all shapes of the model. The resolved path plus "#" is the key in both
// caches, so different spellings that resolve to the same file share an entry.
bool Sprite3D::loadFromObj(const std::string& path)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    const std::string key = fullPath + "#";
    if (Mesh* cached = MeshCache::getInstance()->getMesh(key))
    {
        setMesh(cached);
        setTexture(Sprite3DMaterialCache::getInstance()->getSprite3DMaterial(key));
        genGLProgramState();
        return true;
    }

    if (MissingFileLog::reportIfMissing(path, kModelReader.name()))
        return false;
    // Stamped before parsing, so that a file changed during the load does not get the newer stamp
    // attached to the older content.
    const FileStampedEntries::File modelFile = FileStampedEntries::File::now(fullPath);
    const std::string directory = model_path::directoryOf(fullPath);
    ObjLoader::shapes_t shapes;
    if (const std::string error = ObjLoader::LoadObj(shapes, fullPath.c_str(), directory.c_str()); !error.empty())
        return refuse(path, error);

    // The shapes index one shared vertex pool, so their lists are joined without adding an offset:
    // shapes with indices 0 1 2 and 2 1 3 become 0 1 2 2 1 3.
    std::vector<uint16_t> indices;
    for (const ObjLoader::shape_t& shape : shapes.shapes)
        indices.insert(indices.end(), shape.mesh.indices.begin(), shape.mesh.indices.end());
    Mesh* mesh = Mesh::create(shapes.positions, shapes.normals, shapes.texcoords, indices);
    // An unreadable file passes the error check above with an empty pool, so it is told apart here
    // by its missing positions.
    if (mesh == nullptr)
        return refuse(path, shapes.positions.empty()
                                ? "it cannot be read, or no face of it has a vertex"
                                : "its faces mix corners with and without normals or texture coordinates");
    setMesh(mesh);

    // Only the first shape's texture is used, for the whole mesh.
    FileStampedEntries::File textureFile;
    if (!shapes.shapes.empty())
    {
        // A shape without a diffuse texture leaves the model untextured: the folder it would name
        // is no picture.
        const std::string& name = shapes.shapes.front().material.diffuse_texname;
        if (const std::string texturePath = name.empty() ? std::string() : utils::resolveInsideReadableFolders(directory, name);
            !texturePath.empty())
        {
            // The stamp is again taken before the image is requested.
            textureFile = FileStampedEntries::File::now(FileUtils::getInstance()->fullPathForFilename(texturePath));
            setTexture(texturePath);
        }
    }
    genGLProgramState();
    // The material libraries, the model and the texture are recorded together, as the cached
    // results depend on all of them. The material cache is given the list first because the mesh
    // cache call below moves it away.
    std::vector<FileStampedEntries::File> modelFiles = std::move(shapes.materialLibraries);
    modelFiles.push_back(modelFile);
    modelFiles.push_back(textureFile);
    if (_texture != nullptr)
        Sprite3DMaterialCache::getInstance()->addSprite3DMaterial(key, _texture, modelFiles);
    MeshCache::getInstance()->addMesh(key, _mesh, std::move(modelFiles));
    return true;
}

// Loads a bundle model through the shared Bundle3D instance, which holds one open file at a time;
// the order of the load calls below depends on that.
bool Sprite3D::loadFromC3x(const std::string& path)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    const std::string key = fullPath + "#";
    if (Mesh* cached = MeshCache::getInstance()->getMesh(key))
    {
        setMesh(cached);
        setTexture(Sprite3DMaterialCache::getInstance()->getSprite3DMaterial(key));
        // The mesh and texture come from the caches, but the skin is requested anew for this
        // sprite. It must be set before the program state, which picks the skinning shader by it.
        setSkin(MeshSkin::create(fullPath, ""));
        genGLProgramState();
        return true;
    }

    // A bundle is refused for what it holds alone: one refused as it still is is not read again.
    if (MissingFileLog::reportIfMissing(path, kModelReader.name()) || MissingFileLog::refusedAsItIs(path, kModelReader))
        return false;
    Bundle3D* bundle = Bundle3D::getInstance();
    if (!bundle->load(fullPath))
        return refuse(path, bundle->getError());
    // Taken while this bundle is still the open one, since the skin request below may change that.
    const FileStampedEntries::File modelFile = bundle->getOpenFile();
    MeshData meshData;
    if (!bundle->loadMeshData("", &meshData))
        return refuse(path, bundle->getError().empty() ? "it has no mesh record" : bundle->getError());
    Mesh* mesh = Mesh::create(meshData.vertex, meshData.vertexSizeInFloat, meshData.indices, meshData.numIndex,
                              meshData.attribs);
    if (mesh == nullptr)
        return refuse(path, "its vertex attributes are not 1 to 4 floats each or do not divide its vertices, or an "
                                "index addresses no vertex");
    setMesh(mesh);
    setSkin(MeshSkin::create(fullPath, ""));

    MaterialData materialData;
    // The skin request may have opened another bundle: the material is read from this one.
    const bool hasMaterial = bundle->load(fullPath) && bundle->loadMaterialData("", &materialData);
    // Without a material the stamp stays default-constructed, and the mesh is still cached and
    // shown untextured.
    const FileStampedEntries::File textureFile =
        hasMaterial ? FileStampedEntries::File::now(FileUtils::getInstance()->fullPathForFilename(materialData.texturePath))
                    : FileStampedEntries::File();
    if (hasMaterial)
        setTexture(materialData.texturePath);
    genGLProgramState();
    if (hasMaterial && _texture != nullptr)
        Sprite3DMaterialCache::getInstance()->addSprite3DMaterial(key, _texture, {modelFile, textureFile});
    MeshCache::getInstance()->addMesh(key, _mesh, {modelFile, textureFile});
    return true;
}

// The flag tells whether the mesh has texture coordinates, not whether a texture is set. A mesh
// without them gets the position-only program even when it has a skin.
GLProgram* Sprite3D::getDefaultGLProgram(bool textured)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    if (!textured)
        return programs->getGLProgram(GLProgram::SHADER_3D_POSITION);
    // Skinning needs both blend weights (4) and blend indices (5) in the vertices; a skin on a
    // mesh lacking either is drawn with the unskinned program.
    if (_skin != nullptr && _mesh != nullptr && _mesh->hasVertexAttrib(5) && _mesh->hasVertexAttrib(4))
        return programs->getGLProgram(GLProgram::SHADER_3D_SKINPOSITION_TEXTURE);
    return programs->getGLProgram(GLProgram::SHADER_3D_POSITION_TEXTURE);
}

// Needs a mesh, which both loaders have set by the time they call this.
void Sprite3D::genGLProgramState()
{
    // A state of its own: its attribute pointers describe this sprite's vertex layout, which
    // another model of the same program may not share.
    GLProgramState* state = GLProgramState::create(getDefaultGLProgram(_mesh->hasVertexAttrib(kTexCoordAttrib)));
    if (state == nullptr)
        return;
    // Offsets accumulate in attribute order. Position, normal and texture coordinate of 12, 12 and
    // 8 bytes start at 0, 12 and 24 within a stride of 32.
    size_t offset = 0;
    const GLsizei stride = _mesh->getVertexSizeInBytes();
    for (int i = 0; i < _mesh->getMeshVertexAttribCount(); ++i)
    {
        const MeshVertexAttrib& attrib = _mesh->getMeshVertexAttribute(i);
        // A number outside the name table is not bound, yet its bytes still count towards the
        // offset so that later attributes stay aligned with the data.
        if (attrib.vertexAttrib >= 0 && attrib.vertexAttrib <= 5)
        {
            state->setVertexAttribOffset(kVertexAttribNames[attrib.vertexAttrib], attrib.size, attrib.type,
                                         GL_FALSE, stride, static_cast<GLintptr>(offset));
        }
        offset += static_cast<size_t>(attrib.attribSizeBytes);
    }
    setGLProgramState(state);
    genMaterialID();
}

// Used for both the material ID and the draw command, so the two agree on the texture. Zero is
// returned when the mesh has no texture coordinates to sample with, or when no white texture is
// available.
GLuint Sprite3D::textureNameToDraw() const
{
    if (_texture != nullptr)
        return _texture->getName();
    // The textured program samples whatever is bound: a mesh with texture coordinates and no
    // texture samples white, so it shows its display colour as an untextured one does.
    if (_mesh != nullptr && _mesh->hasVertexAttrib(kTexCoordAttrib))
    {
        if (Texture2D* white = sharedWhiteTexture())
            return white->getName();
    }
    return 0;
}

void Sprite3D::genMaterialID()
{
    _meshCommand.genMaterialID(textureNameToDraw(), getGLProgramState(), _mesh, _blend);
}

// Without a texture cache this clears the texture instead of keeping the old one.
void Sprite3D::setTexture(const std::string& texFile)
{
    TextureCache* textures = Director::getInstance()->getTextureCache();
    setTexture(textures != nullptr ? textures->addImage(texFile) : nullptr);
}

void Sprite3D::setTexture(Texture2D* texture)
{
    if (texture == _texture)
        return;
    replaceRetained(_texture, texture);
    // The material ID includes the texture name, so a change after loading must refresh it. On a
    // first load there is no program state yet, and genGLProgramState computes the ID later.
    if (getGLProgramState() != nullptr && _mesh != nullptr)
        genMaterialID();
}

void Sprite3D::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blend != blendFunc)
        _blend = blendFunc;
}

const BlendFunc& Sprite3D::getBlendFunc() const
{
    return _blend;
}

// Nothing is submitted until a model has loaded and its program state exists.
void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    if (_mesh == nullptr || state == nullptr || renderer == nullptr)
        return;
    // Colour and opacity bytes are scaled from 0–255 to 0–1, so 51 becomes 0.2.
    const Color3B& colour = getDisplayedColor();
    const Vec4 displayColour(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
                             getDisplayedOpacity() / 255.0f);

    // The command is a member handed to the renderer by address, so each draw refills the same
    // object and the sprite must outlive the renderer's use of it.
    _meshCommand.init(getGlobalZOrder(), textureNameToDraw(), state, _blend,
                      _mesh->getVertexBuffer(), _mesh->getIndexBuffer(), _mesh->getPrimitiveType(),
                      _mesh->getIndexFormat(), _mesh->getIndexCount(), transform);
    _meshCommand.setBufferGeneration(_mesh->getBufferGeneration());
    _meshCommand.setCullFaceEnabled(true);
    _meshCommand.setDepthTestEnabled(true);
    // The palette is passed for any skin, including one whose mesh lacks blend attributes and uses
    // an unskinned program.
    if (_skin != nullptr)
    {
        _meshCommand.setMatrixPaletteSize(_skin->getMatrixPaletteSize());
        _meshCommand.setMatrixPalette(_skin->getMatrixPalette());
    }
    _meshCommand.setDisplayColor(displayColour);
    renderer->addCommand(&_meshCommand);
}

} // namespace tesmo
