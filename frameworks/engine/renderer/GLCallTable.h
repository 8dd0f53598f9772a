#pragma once

#include <GLES2/gl2.h>

namespace tesmo
{

// The GL entry points that the renderer's state, program, texture and buffer code
// calls. Engine code calls through `glCalls` exactly as it would call GL; the
// table holds the real functions, and test programs may swap entries to count
// calls or inject errors. Extension entries (the OES and EXT ones) resolve on
// first use and do nothing where the driver lacks them. Main thread only.
struct GLCallTable
{
    // State
    void (*enable)(GLenum cap);
    void (*disable)(GLenum cap);
    void (*blendFunc)(GLenum sfactor, GLenum dfactor);
    GLenum (*getError)();
    void (*getIntegerv)(GLenum pname, GLint* data);
    const GLubyte* (*getString)(GLenum name);

    // Programs and uniforms
    void (*useProgram)(GLuint program);
    void (*deleteProgram)(GLuint program);
    void (*uniform1i)(GLint location, GLint v0);
    void (*uniform2iv)(GLint location, GLsizei count, const GLint* value);
    void (*uniform3iv)(GLint location, GLsizei count, const GLint* value);
    void (*uniform4iv)(GLint location, GLsizei count, const GLint* value);
    void (*uniform1f)(GLint location, GLfloat v0);
    void (*uniform2f)(GLint location, GLfloat v0, GLfloat v1);
    void (*uniform3f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
    void (*uniform4f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    void (*uniform4fv)(GLint location, GLsizei count, const GLfloat* value);
    void (*uniformMatrix2fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
    void (*uniformMatrix3fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
    void (*uniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);

    // Vertex attributes and vertex array objects
    void (*enableVertexAttribArray)(GLuint index);
    void (*disableVertexAttribArray)(GLuint index);
    void (*vertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                const void* pointer);
    void (*genVertexArrays)(GLsizei n, GLuint* arrays);
    void (*bindVertexArray)(GLuint array);
    void (*deleteVertexArrays)(GLsizei n, const GLuint* arrays);

    // Textures
    void (*activeTexture)(GLenum texture);
    void (*genTextures)(GLsizei n, GLuint* textures);
    void (*bindTexture)(GLenum target, GLuint texture);
    void (*deleteTextures)(GLsizei n, const GLuint* textures);
    void (*pixelStorei)(GLenum pname, GLint param);
    void (*texParameteri)(GLenum target, GLenum pname, GLint param);
    void (*texImage2D)(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                       GLint border, GLenum format, GLenum type, const void* pixels);
    void (*texSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                          GLsizei height, GLenum format, GLenum type, const void* pixels);
    void (*compressedTexImage2D)(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                 GLsizei height, GLint border, GLsizei imageSize, const void* data);
    void (*generateMipmap)(GLenum target);

    // Buffers and drawing
    void (*genBuffers)(GLsizei n, GLuint* buffers);
    void (*bindBuffer)(GLenum target, GLuint buffer);
    void (*deleteBuffers)(GLsizei n, const GLuint* buffers);
    void (*bufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void (*bufferSubData)(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
    // Returns null when the driver cannot map buffers.
    void* (*mapBuffer)(GLenum target, GLenum access);
    GLboolean (*unmapBuffer)(GLenum target);
    void (*drawArrays)(GLenum mode, GLint first, GLsizei count);
    void (*drawElements)(GLenum mode, GLsizei count, GLenum type, const void* indices);
    void (*discardFramebuffer)(GLenum target, GLsizei numAttachments, const GLenum* attachments);

    // Stencil and depth masks
    GLboolean (*isEnabled)(GLenum cap);
    void (*getBooleanv)(GLenum pname, GLboolean* data);
    void (*stencilFunc)(GLenum func, GLint ref, GLuint mask);
    void (*stencilOp)(GLenum fail, GLenum zfail, GLenum zpass);
    void (*stencilMask)(GLuint mask);
    void (*depthMask)(GLboolean flag);
    void (*clearStencil)(GLint s);
};

// The table the engine calls; starts out holding the driver's functions.
extern GLCallTable glCalls;

// The driver's functions, for restoring the table.
const GLCallTable& realGLCalls();

} // namespace tesmo
