#include "renderer/GLStateCache.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Log.h"
#include "renderer/FrameClear.h"
#include "renderer/GLCallTable.h"

#include <array>

namespace tesmo::GL
{

namespace
{

// Cached GL names are unsigned; "none known" is the name that GL never hands out.
constexpr GLuint kUnknown = static_cast<GLuint>(-1);
constexpr GLenum kUnknownEnum = static_cast<GLenum>(-1);
constexpr int kMaxVertexAttribBits = 16;

struct CachedState
{
    GLuint currentProgram = kUnknown;
    GLenum blendSource = kUnknownEnum;
    GLenum blendDestination = kUnknownEnum;
    GLenum activeTexture = kUnknownEnum;
    std::array<GLuint, kMaxTextureUnits> boundTextures = filledWithUnknown();
    GLuint boundVAO = 0;
    uint32_t enabledVertexAttribs = 0;

    static std::array<GLuint, kMaxTextureUnits> filledWithUnknown()
    {
        std::array<GLuint, kMaxTextureUnits> textures;
        textures.fill(kUnknown);
        return textures;
    }
};

CachedState s_state;

void setBlending(GLenum sfactor, GLenum dfactor)
{
    if (sfactor == GL_ONE && dfactor == GL_ZERO)
    {
        glCalls.disable(GL_BLEND);
        return;
    }
    glCalls.enable(GL_BLEND);
    glCalls.blendFunc(sfactor, dfactor);
}

} // namespace

void invalidateStateCache()
{
    Director::getInstance()->resetMatrixStack();
    const GLenum activeTexture = s_state.activeTexture;
    s_state = CachedState{};
    s_state.activeTexture = activeTexture;
    // A new or reset context: nothing is known of its depth buffer either.
    FrameClear::markDepthTouched();
}

void forgetGLState()
{
    s_state = CachedState{};
    // Every array may be on: the next enableVertexAttribs switches off all it does not want.
    s_state.enabledVertexAttribs = (1u << kMaxVertexAttribBits) - 1u;
    // Raw GL may have drawn with the depth test on.
    FrameClear::markDepthTouched();
}

void useProgram(GLuint program)
{
    if (program == s_state.currentProgram)
        return;
    s_state.currentProgram = program;
    glCalls.useProgram(program);
}

void deleteProgram(GLuint program)
{
    if (program == s_state.currentProgram)
        s_state.currentProgram = kUnknown;
    glCalls.deleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor)
{
    if (sfactor == s_state.blendSource && dfactor == s_state.blendDestination)
        return;
    s_state.blendSource = sfactor;
    s_state.blendDestination = dfactor;
    setBlending(sfactor, dfactor);
}

void bindTexture2D(GLuint textureId)
{
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(GLuint textureUnit, GLuint textureId)
{
    if (textureUnit >= static_cast<GLuint>(kMaxTextureUnits))
    {
        log("GL::bindTexture2DN: texture unit %u is beyond the %d units the engine tracks", textureUnit,
            kMaxTextureUnits);
        return;
    }
    if (s_state.boundTextures[textureUnit] == textureId)
        return;
    s_state.boundTextures[textureUnit] = textureId;
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    if (s_state.activeTexture != unit)
    {
        s_state.activeTexture = unit;
        glCalls.activeTexture(unit);
    }
    glCalls.bindTexture(GL_TEXTURE_2D, textureId);
}

void deleteTexture(GLuint textureId)
{
    for (GLuint& bound : s_state.boundTextures)
    {
        if (bound == textureId)
            bound = kUnknown;
    }
    glCalls.deleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId)
{
    if (vaoId == s_state.boundVAO || !Configuration::getInstance()->supportsShareableVAO())
        return;
    s_state.boundVAO = vaoId;
    glCalls.bindVertexArray(vaoId);
}

void deleteQuadBuffers(GLuint (&buffers)[2], GLuint& vao)
{
    if (buffers[0] != 0 || buffers[1] != 0)
        glCalls.deleteBuffers(2, buffers);
    buffers[0] = 0;
    buffers[1] = 0;
    if (vao != 0)
    {
        bindVAO(0);
        glCalls.deleteVertexArrays(1, &vao);
    }
    vao = 0;
}

void enableVertexAttribs(uint32_t flags)
{
    bindVAO(0);
    for (int index = 0; index < kMaxVertexAttribBits; ++index)
    {
        const uint32_t bit = 1u << index;
        const bool wanted = (flags & bit) != 0;
        if (wanted == ((s_state.enabledVertexAttribs & bit) != 0))
            continue;
        if (wanted)
            glCalls.enableVertexAttribArray(static_cast<GLuint>(index));
        else
            glCalls.disableVertexAttribArray(static_cast<GLuint>(index));
    }
    s_state.enabledVertexAttribs = flags;
}

void setProjectionMatrixDirty() {}

} // namespace tesmo::GL
