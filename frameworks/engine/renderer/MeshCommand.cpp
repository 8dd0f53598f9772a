/*
 * Draws an indexed mesh in three steps: preBatchDraw sets render state, texture, blending and
 * vertex input, batchDraw sends the uniforms and draws, and postBatchDraw undoes the set-up. Where
 * vertex array objects are supported, buildVAO captures the vertex input once, and init or
 * setBufferGeneration marks it stale when what it captured has changed. Elsewhere the buffers and
 * attributes are bound again by each preBatchDraw.
 */
#include "renderer/MeshCommand.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "renderer/FrameClear.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

#include <xxhash.h>

#include <array>

namespace tesmo
{

namespace
{

bool vertexArrayMode()
{
    return Configuration::getInstance()->supportsShareableVAO();
}

// An address as two 32-bit halves, so that no part of it is lost in the key.
std::array<uint32_t, 2> addressHalves(const void* pointer)
{
    // Widened to 64 bits first, as shifting a 32-bit uintptr_t by 32 is undefined; on such a
    // platform the upper half is 0.
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
    return {static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32)};
}

} // namespace

MeshCommand::MeshCommand()
{
    _type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand()
{
    releaseVAO();
    holdInstead(_glProgramState, static_cast<GLProgramState*>(nullptr));
}

void MeshCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, ssize_t indexCount, const Mat4& mv)
{
    // Must come before the assignments below, which would make each comparison equal. The rebuild
    // itself waits for preBatchDraw.
    if (vertexBuffer != _vertexBuffer || indexBuffer != _indexBuffer || glProgramState != _glProgramState)
        _vaoStale = true;
    _globalOrder = globalOrder;
    _textureID = textureID;
    holdInstead(_glProgramState, glProgramState);
    _blendType = blendType;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
}

void MeshCommand::setBufferGeneration(uint64_t generation)
{
    if (generation != _bufferGeneration)
        _vaoStale = true;
    _bufferGeneration = generation;
}

void MeshCommand::genMaterialID(GLuint texID, const GLProgramState* glProgramState, const Mesh* mesh,
                                const BlendFunc& blend)
{
    const auto state = addressHalves(glProgramState);
    const auto meshAddress = addressHalves(mesh);
    // Seven 32-bit words leave no padding, so the 28 bytes hashed hold nothing but the inputs.
    const std::array<uint32_t, 7> key{texID,          state[0],  state[1], meshAddress[0],
                                      meshAddress[1], blend.src, blend.dst};
    _materialID = XXH32(key.data(), sizeof(key), 0);
}

void MeshCommand::applyRenderState()
{
    if (_cullFaceEnabled)
    {
        glCalls.enable(GL_CULL_FACE);
        glCullFace(_cullFace);
    }
    if (_depthTestEnabled)
    {
        glCalls.enable(GL_DEPTH_TEST);
        FrameClear::markDepthTouched();
    }
    if (_forceDepthWrite)
        glDepthMask(GL_TRUE);
}

void MeshCommand::restoreRenderState()
{
    if (_cullFaceEnabled)
        glCalls.disable(GL_CULL_FACE);
    if (_depthTestEnabled)
        glCalls.disable(GL_DEPTH_TEST);
    if (_forceDepthWrite)
        glDepthMask(GL_FALSE);
}

void MeshCommand::preBatchDraw()
{
    applyRenderState();
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);

    // Without vertex array support _vao stays 0, so buildVAO is entered each time and returns
    // early, and the else branch below does the binding.
    if (_vao == 0 || _vaoStale)
        buildVAO();
    if (_vao != 0)
    {
        GL::bindVAO(_vao);
    }
    else
    {
        glCalls.bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        if (_glProgramState != nullptr)
            _glProgramState->applyAttributes(true);
    }
    // The index buffer binding belongs to the bound vertex array object, so this has to follow
    // bindVAO.
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
}

void MeshCommand::batchDraw()
{
    if (_glProgramState == nullptr)
        return;
    // Set for each command, as the commands of a batch share one program state and the previous
    // one left its own colour there.
    _glProgramState->setUniformVec4("u_color", _displayColor);
    if (_matrixPaletteSize != 0 && _matrixPalette != nullptr)
    {
        _glProgramState->setUniformCallback("u_matrixPalette", [this](GLProgram* program, Uniform* uniform)
                                            { MatrixPalleteCallBack(program, uniform); });
    }
    _glProgramState->applyGLProgram(_mv);
    _glProgramState->applyUniforms();

    // With an index buffer bound, the null pointer is an offset: drawing starts at the buffer's
    // first index.
    glCalls.drawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    Renderer::recordDraw(_indexCount);
}

void MeshCommand::postBatchDraw()
{
    restoreRenderState();
    if (_vao != 0)
    {
        // Unbinding the array object takes its index buffer binding along; the other branch has to
        // unbind both buffers itself.
        GL::bindVAO(0);
    }
    else
    {
        glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void MeshCommand::MatrixPalleteCallBack(GLProgram* glProgram, Uniform* uniform)
{
    if (glProgram == nullptr || uniform == nullptr || _matrixPalette == nullptr || _matrixPaletteSize <= 0)
        return;
    // The size is passed as a count of Vec4, so it counts rows, not joints: 20 joints of three
    // rows need 60.
    glProgram->setUniformLocationWith4fv(uniform->location, &_matrixPalette->x,
                                         static_cast<unsigned int>(_matrixPaletteSize));
}

void MeshCommand::buildVAO()
{
    releaseVAO();
    _vaoStale = false;
    if (!vertexArrayMode() || _glProgramState == nullptr)
        return;
    glCalls.genVertexArrays(1, &_vao);
    GL::bindVAO(_vao);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    // Raw calls on purpose: GL::enableVertexAttribs would unbind the new array object first, and
    // would record these arrays as enabled outside it.
    for (GLuint index = 0; index < 32; ++index)
    {
        if ((flags & (1u << index)) != 0)
            glCalls.enableVertexAttribArray(index);
    }
    _glProgramState->applyAttributes(false);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // The array object is unbound before the buffers: clearing the index buffer while it is bound
    // would erase that binding from it.
    GL::bindVAO(0);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    // Only vertex-array mode makes one, so one that exists is deleted whatever the mode is now.
    if (_vao == 0)
        return;
    glCalls.deleteVertexArrays(1, &_vao);
    _vao = 0;
    // Makes the cache drop the deleted name; otherwise a later array object given the same name
    // would be taken for bound and its bind skipped.
    GL::bindVAO(0);
}

} // namespace tesmo
