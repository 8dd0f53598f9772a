#pragma once

#include "core/BlendFunc.h"
#include "core/math/Mat4.h"
#include "core/math/Vec4.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <sys/types.h>

namespace tesmo
{

class GLProgram;
class GLProgramState;
class Mesh;
struct Uniform;

// One indexed 3D mesh. Consecutive mesh commands of one batch id share their GL set-up:
// the Renderer calls preBatchDraw once, batchDraw for each, postBatchDraw at the end.
class MeshCommand : public RenderCommand
{
public:
    MeshCommand();
    ~MeshCommand() override;
    MeshCommand(const MeshCommand&) = delete;
    MeshCommand& operator=(const MeshCommand&) = delete;

    // The buffers and the program state must live until the frame is rendered. The
    // batch id is not touched.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat,
              ssize_t indexCount, const Mat4& mv);

    // The generation of the buffers passed to init (Mesh::getBufferGeneration): a new one
    // makes the vertex array object be built again, as GL may hand rebuilt buffers the old names.
    void setBufferGeneration(uint64_t generation);

    void setCullFaceEnabled(bool enable) { _cullFaceEnabled = enable; }
    void setDepthTestEnabled(bool enable) { _depthTestEnabled = enable; }
    void setDisplayColor(const Vec4& color) { _displayColor = color; }
    // Three Vec4 rows per joint; the array stays the caller's.
    void setMatrixPalette(const Vec4* matrixPalette) { _matrixPalette = matrixPalette; }
    void setMatrixPaletteSize(int size) { _matrixPaletteSize = size; }

    // The batch id of that texture, program state, mesh and blend function: equal
    // inputs give equal ids, whatever the width of an address.
    void genMaterialID(GLuint texID, const GLProgramState* glProgramState, const Mesh* mesh,
                       const BlendFunc& blend);
    uint32_t getMaterialID() const { return _materialID; }

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    GLuint getVertexArrayObject() const { return _vao; }
    const Mat4& getModelView() const { return _mv; }

    // Called by the Renderer.
    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();

    // Sends the matrix palette to the uniform.
    void MatrixPalleteCallBack(GLProgram* glProgram, Uniform* uniform);

protected:
    void buildVAO();
    void releaseVAO();
    void applyRenderState();
    void restoreRenderState();

    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Vec4 _displayColor{1.0f, 1.0f, 1.0f, 1.0f};
    const Vec4* _matrixPalette = nullptr;
    int _matrixPaletteSize = 0;
    uint32_t _materialID = 0;
    GLuint _vao = 0;
    // The vertex array object captured other buffers or another program state.
    bool _vaoStale = false;
    uint64_t _bufferGeneration = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    ssize_t _indexCount = 0;
    bool _cullFaceEnabled = false;
    GLenum _cullFace = GL_BACK;
    bool _depthTestEnabled = false;
    bool _forceDepthWrite = false;
    Mat4 _mv;
};

} // namespace tesmo
