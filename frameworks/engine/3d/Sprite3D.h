#pragma once

#include "core/BlendProtocol.h"
#include "core/Node.h"
#include "renderer/MeshCommand.h"

#include <string>

namespace tesmo
{

class GLProgram;
class Mesh;
class MeshSkin;
class Texture2D;

// A node that shows one 3D model from a Wavefront ".obj" file or a ".c3b"/".c3t" bundle.
// Meshes and textures are shared between the sprites of one model through MeshCache and
// Sprite3DMaterialCache; every sprite has its own program state and skin.
// A mesh with texture coordinates but no texture draws over the shared white texture
// (renderer/WhiteTexture), in the sprite's display colour.
class Sprite3D : public Node, public BlendProtocol
{
public:
    // Null when the model cannot be loaded.
    static Sprite3D* create(const std::string& modelPath);
    static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);

    // A file that cannot be loaded leaves the sprite untextured.
    void setTexture(const std::string& texFile);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;

    virtual GLProgram* getDefaultGLProgram(bool textured);

    Mesh* getMesh() const { return _mesh; }
    MeshSkin* getSkin() const { return _skin; }
    const MeshCommand& getMeshCommand() const { return _meshCommand; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    ~Sprite3D() override;
    Sprite3D(const Sprite3D&) = delete;
    Sprite3D& operator=(const Sprite3D&) = delete;

protected:
    Sprite3D() = default;

    bool initWithFile(const std::string& path);
    bool loadFromObj(const std::string& path);
    bool loadFromC3x(const std::string& path);
    void genGLProgramState();
    void genMaterialID();
    // The GL name of the texture bound for drawing: the sprite's own, else the shared white
    // texture for a mesh with texture coordinates, else 0.
    GLuint textureNameToDraw() const;
    void setMesh(Mesh* mesh);
    void setSkin(MeshSkin* skin);

    Mesh* _mesh = nullptr;
    MeshSkin* _skin = nullptr;
    MeshCommand _meshCommand;
    Texture2D* _texture = nullptr;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

} // namespace tesmo
