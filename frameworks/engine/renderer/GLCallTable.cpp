/*
 * Holds the table of GL functions that the renderer calls through, filled with the driver's own.
 * Core functions go in by address; the extension ones go in as small wrappers that ask EGL for the
 * real function on their first call and keep the answer. Engine code calls the writable glCalls,
 * while realGLCalls gives the constant original to restore it from.
 */
#include "renderer/GLCallTable.h"

#include "core/Log.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

namespace tesmo
{

namespace
{

// Extension functions are not exported by the GL library; the driver hands them out
// by name. A missing one is logged once and its calls do nothing.
template<class Function>
Function resolveExtension(const char* name)
{
    auto function = reinterpret_cast<Function>(eglGetProcAddress(name));
    if (function == nullptr)
        log("OpenGL extension function %s is not available", name);
    return function;
}

void genVertexArraysOES(GLsizei n, GLuint* arrays)
{
    // The static runs the lookup once, and a null answer is kept too. Without the extension,
    // arrays is left unwritten, so a caller must set its names beforehand to have a defined value.
    static const auto real = resolveExtension<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
    if (real != nullptr)
        real(n, arrays);
}

void bindVertexArrayOES(GLuint array)
{
    static const auto real = resolveExtension<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
    if (real != nullptr)
        real(array);
}

void deleteVertexArraysOES(GLsizei n, const GLuint* arrays)
{
    static const auto real = resolveExtension<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
    if (real != nullptr)
        real(n, arrays);
}

void* mapBufferOES(GLenum target, GLenum access)
{
    static const auto real = resolveExtension<PFNGLMAPBUFFEROESPROC>("glMapBufferOES");
    return real != nullptr ? real(target, access) : nullptr;
}

GLboolean unmapBufferOES(GLenum target)
{
    static const auto real = resolveExtension<PFNGLUNMAPBUFFEROESPROC>("glUnmapBufferOES");
    // GL_FALSE is also what GL returns when the mapped data was lost, so without the extension a
    // caller sees a failed unmap.
    return real != nullptr ? real(target) : GL_FALSE;
}

void discardFramebufferEXT(GLenum target, GLsizei numAttachments, const GLenum* attachments)
{
    static const auto real = resolveExtension<PFNGLDISCARDFRAMEBUFFEREXTPROC>("glDiscardFramebufferEXT");
    if (real != nullptr)
        real(target, numAttachments, attachments);
}

// Filled by position, so the order must follow the members of GLCallTable. Neighbours of the same
// type, such as glEnable and glDisable, would compile in the wrong order.
const GLCallTable kDriverCalls = {
    glEnable,
    glDisable,
    glBlendFunc,
    glGetError,
    glGetIntegerv,
    glGetString,

    glUseProgram,
    glDeleteProgram,
    glUniform1i,
    glUniform2iv,
    glUniform3iv,
    glUniform4iv,
    glUniform1f,
    glUniform2f,
    glUniform3f,
    glUniform4f,
    glUniform4fv,
    glUniformMatrix2fv,
    glUniformMatrix3fv,
    glUniformMatrix4fv,

    glEnableVertexAttribArray,
    glDisableVertexAttribArray,
    glVertexAttribPointer,
    genVertexArraysOES,
    bindVertexArrayOES,
    deleteVertexArraysOES,

    glActiveTexture,
    glGenTextures,
    glBindTexture,
    glDeleteTextures,
    glPixelStorei,
    glTexParameteri,
    glTexImage2D,
    glTexSubImage2D,
    glCompressedTexImage2D,
    glGenerateMipmap,

    glGenBuffers,
    glBindBuffer,
    glDeleteBuffers,
    glBufferData,
    glBufferSubData,
    mapBufferOES,
    unmapBufferOES,
    glDrawArrays,
    glDrawElements,
    discardFramebufferEXT,

    glIsEnabled,
    glGetBooleanv,
    glStencilFunc,
    glStencilOp,
    glStencilMask,
    glDepthMask,
    glClearStencil,
};

} // namespace

GLCallTable glCalls = kDriverCalls;

const GLCallTable& realGLCalls()
{
    return kDriverCalls;
}

} // namespace tesmo
