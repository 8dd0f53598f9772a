#include "renderer/QuadCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <limits>

namespace tesmo
{

QuadCommand::QuadCommand()
{
    _type = Type::QUAD_COMMAND;
}

QuadCommand::~QuadCommand()
{
    holdInstead(_glProgramState, static_cast<GLProgramState*>(nullptr));
}

void QuadCommand::setMaterial(GLuint textureId, GLProgramState* glProgramState, const BlendFunc& blendType)
{
    _textureID = textureId;
    _blendType = blendType;
    holdInstead(_glProgramState, glProgramState);
    _glProgramStateGeneration = glProgramState != nullptr ? glProgramState->getGeneration() : 0;
    generateMaterialID();
}

void QuadCommand::generateMaterialID()
{
    // User uniforms may hold values of this command's own: never share a draw call.
    if (_glProgramState == nullptr || _glProgramState->getUniformCount() > 0)
    {
        _materialID = 0;
        return;
    }
    const GLProgram* program = _glProgramState->getGLProgram();
    const std::array<uint32_t, 4> key{program != nullptr ? program->getProgram() : 0u, _textureID,
                                      _blendType.src, _blendType.dst};
    _materialID = XXH32(key.data(), sizeof(key), 0);
}

void QuadCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState == nullptr)
        return;
    // Batched quads are fed from the renderer's own vertex layout and index buffer: a program
    // state's attribute settings would switch them off (or unbind the vertex array holding them)
    // and feed client arrays or offsets sized for another draw.
    _glProgramState->applyGLProgram(*_modelView);
    _glProgramState->applyUniforms();
}

} // namespace tesmo
