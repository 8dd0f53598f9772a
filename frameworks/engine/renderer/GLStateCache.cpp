#include "renderer/GLStateCache.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Log.h"
#include "renderer/FrameClear.h"
#include "renderer/GLCallTable.h"
#include "renderer/PixelStoreNames.h"
#include "renderer/ScriptGLState.h"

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
    // False until the cache sets them, and once raw GL may have switched arrays on or off: the next
    // enableVertexAttribs sets each. A context the engine starts afresh may be one it used before.
    bool vertexAttribsKnown = false;

    static std::array<GLuint, kMaxTextureUnits> filledWithUnknown()
    {
        std::array<GLuint, kMaxTextureUnits> textures;
        textures.fill(kUnknown);
        return textures;
    }
};

CachedState s_state;

using namespace gles3;

// One direction of pixel transfer: the settings that move where GL reads or writes client memory,
// with what they were last set to (all 0 in a new context).
struct PixelTransfer
{
    std::array<GLenum, 3> names;
    GLenum bufferTarget;
    GLenum alignmentName;
    std::array<GLint, 3> values{};
    GLuint buffer = 0;

    void prepare(GLint alignment)
    {
        if (buffer != 0)
        {
            glCalls.bindBuffer(bufferTarget, 0);
            buffer = 0;
        }
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (values[i] == 0)
                continue;
            glCalls.pixelStorei(names[i], 0);
            values[i] = 0;
        }
        glCalls.pixelStorei(alignmentName, alignment);
    }

    // Remembers the setting when it is one of this direction's.
    void note(GLenum pname, GLint value)
    {
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (names[i] == pname)
                values[i] = value;
        }
    }
};

PixelTransfer s_pack{{kPackRowLength, kPackSkipRows, kPackSkipPixels}, kPixelPackBuffer, GL_PACK_ALIGNMENT};
PixelTransfer s_unpack{{kUnpackRowLength, kUnpackSkipRows, kUnpackSkipPixels}, kPixelUnpackBuffer,
                       GL_UNPACK_ALIGNMENT};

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
    // A new or reset context: nothing is known of its depth buffer either, and what a script
    // changed in the old one is no more to put back.
    FrameClear::markDepthTouched();
    ScriptGLState::forgetChanges();
}

void forgetGLState()
{
    s_state = CachedState{};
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
        if (s_state.vertexAttribsKnown && wanted == ((s_state.enabledVertexAttribs & bit) != 0))
            continue;
        if (wanted)
            glCalls.enableVertexAttribArray(static_cast<GLuint>(index));
        else
            glCalls.disableVertexAttribArray(static_cast<GLuint>(index));
    }
    s_state.enabledVertexAttribs = flags;
    s_state.vertexAttribsKnown = true;
}

void pixelStore(GLenum pname, GLint value)
{
    s_pack.note(pname, value);
    s_unpack.note(pname, value);
    glCalls.pixelStorei(pname, value);
}

void bindBuffer(GLenum target, GLuint buffer)
{
    // A buffer bound inside an engine vertex array would become part of it.
    bindVAO(0);
    if (target == kPixelPackBuffer)
        s_pack.buffer = buffer;
    else if (target == kPixelUnpackBuffer)
        s_unpack.buffer = buffer;
    glCalls.bindBuffer(target, buffer);
}

void preparePixelPack(GLint alignment)
{
    s_pack.prepare(alignment);
}

void preparePixelUnpack(GLint alignment)
{
    s_unpack.prepare(alignment);
}

void bindFramebuffer(GLenum target, GLuint framebuffer)
{
    glBindFramebuffer(target, framebuffer);
}

void bindWindowFramebuffer()
{
    // Not skipped when the cache saw no other bound: the engine's own passes and grids bind theirs
    // directly, and one left bound would take every later frame.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void setProjectionMatrixDirty() {}

} // namespace tesmo::GL
