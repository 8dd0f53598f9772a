#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace tesmo
{

// The GL state the engine last set, so that repeated settings cost no GL call.
// Everything that changes these states goes through here; code that changes them
// with raw GL calls must call invalidateStateCache afterwards. Main thread only,
// with the GL context current.
namespace GL
{

// Texture units the cache tracks; units 0 .. kMaxTextureUnits - 1 can be bound.
inline constexpr int kMaxTextureUnits = 16;

// Vertex attribute bits for enableVertexAttribs: bit i is attribute index i.
enum
{
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_NORMAL = 1 << 3,
    VERTEX_ATTRIB_FLAG_BLEND_WEIGHT = 1 << 4,
    VERTEX_ATTRIB_FLAG_BLEND_INDEX = 1 << 5,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Resets the Director's matrix stacks and forgets the cached program, blend
// factors, bound textures, vertex array object and enabled attributes (the active
// texture unit is kept), and drops what scripts changed outside the cache (ScriptGLState).
void invalidateStateCache();
// Forgets all the cache knows of GL (program, blend factors, textures and the active unit,
// vertex array object, enabled attributes, whether the window's framebuffer is bound) and leaves
// the Director's matrices alone: for raw GL calls, such as a script's. What pixelStore and
// bindBuffer remember is kept.
void forgetGLState();

void useProgram(GLuint program);
// Deletes the program; forgets it when it is the current one.
void deleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) switches blending off; any other pair switches it on.
void blendFunc(GLenum sfactor, GLenum dfactor);

// Binds on unit 0.
void bindTexture2D(GLuint textureId);
// A unit outside 0 .. kMaxTextureUnits - 1 is refused with a log line.
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
// Deletes the texture and forgets it on every unit that holds it.
void deleteTexture(GLuint textureId);

// Does nothing unless the GPU supports shareable vertex array objects.
void bindVAO(GLuint vaoId);
// Deletes a quad batch's vertex and index buffers and its vertex array object, and zeroes
// their names. The array object is unbound first, so that the cache cannot take a later
// object of the same name for bound.
void deleteQuadBuffers(GLuint (&buffers)[2], GLuint& vao);
// Unbinds the vertex array object, then enables exactly the attribute arrays whose
// bits are set (bits 0 to 15).
void enableVertexAttribs(uint32_t flags);

// Pixel storage. The engine sizes what it reads and uploads as whole rows, packed to the alignment
// it asks for; a row length, a skip or a pixel buffer left by a script would make GL write or read
// past that memory. Settings made through pixelStore and bindBuffer are remembered (whatever else
// is forgotten), so that preparing costs one GL call when nobody changed them.
void pixelStore(GLenum pname, GLint value);
// Binds a buffer for a caller outside the engine (the gl module); the pixel buffer targets are
// remembered.
void bindBuffer(GLenum target, GLuint buffer);
// Before the engine's own glReadPixels: no pixel pack buffer, row length and skips 0, the alignment.
void preparePixelPack(GLint alignment);
// Before the engine's own texture uploads: the same for unpacking.
void preparePixelUnpack(GLint alignment);

// Binds a framebuffer for a caller outside the engine (the gl module).
void bindFramebuffer(GLenum target, GLuint framebuffer);
// At the start of a frame: the window's framebuffer, whatever is bound.
void bindWindowFramebuffer();

// Kept for callers that announce a projection change; there is nothing to do.
void setProjectionMatrixDirty();

} // namespace GL

} // namespace tesmo
