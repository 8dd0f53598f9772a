#pragma once

// The hand-written wrappers of the module "gl": those that read value tables or counts, hand
// out GL outputs, create or delete single objects, or draw. The generated entry
// `register_gl_module` registers them among the plain ones, in the module's order. Every
// array handed to GL holds at least what GL reads or writes; a count that falls short raises
// the argument error naming the GL entry point. Only buffers a script made take new storage, writes
// or deletion: the engine maps its own at the size it gave them.

#include <lua.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tesmo::bindings::gl
{

// The pieces of an extension string: a space or a comma ends a piece, and the character right
// after one never does, so a single trailing space leaves no empty last piece.
std::vector<std::string> splitExtensionString(std::string_view extensions);

int getSupportedExtensions(lua_State* L);
int bufferData(lua_State* L);
int bufferSubData(lua_State* L);
int compressedTexImage2D(lua_State* L);
int compressedTexSubImage2D(lua_State* L);
int deleteBuffer(lua_State* L);
int deleteFramebuffer(lua_State* L);
int deleteRenderbuffer(lua_State* L);
int deleteTexture(lua_State* L);
int clear(lua_State* L);
int drawArrays(lua_State* L);
int drawElements(lua_State* L);
int createBuffer(lua_State* L);
int createFramebuffer(lua_State* L);
int createRenderbuffer(lua_State* L);
int createTexture(lua_State* L);
int getActiveAttrib(lua_State* L);
int getActiveUniform(lua_State* L);
int getAttachedShaders(lua_State* L);
int getProgramInfoLog(lua_State* L);
int getProgramParameter(lua_State* L);
int getShaderInfoLog(lua_State* L);
int getShaderSource(lua_State* L);
int getShaderParameter(lua_State* L);
int getTexParameter(lua_State* L);
int getUniform(lua_State* L);
int readPixels(lua_State* L);
int shaderSource(lua_State* L);
int texImage2D(lua_State* L);
int texSubImage2D(lua_State* L);
int uniform1fv(lua_State* L);
int uniform1iv(lua_State* L);
int uniform2fv(lua_State* L);
int uniform2iv(lua_State* L);
int uniform3fv(lua_State* L);
int uniform3iv(lua_State* L);
int uniform4fv(lua_State* L);
int uniform4iv(lua_State* L);
int uniformMatrix2fv(lua_State* L);
int uniformMatrix3fv(lua_State* L);
int uniformMatrix4fv(lua_State* L);
int vertexAttrib1fv(lua_State* L);
int vertexAttrib2fv(lua_State* L);
int vertexAttrib3fv(lua_State* L);
int vertexAttrib4fv(lua_State* L);
int vertexAttribPointer(lua_State* L);
int enableVertexAttribs(lua_State* L);

// The wrappers of calls that change GL state the engine relies on: its state cache, the pixel
// store, pixel buffers and the framebuffer. They go through or tell the engine's GL state cache
// (renderer/GLStateCache.h), so that its own later reads, uploads and draws set what they need.
int activeTexture(lua_State* L);
int bindBuffer(lua_State* L);
int bindFramebuffer(lua_State* L);
int bindTexture(lua_State* L);
int blendFunc(lua_State* L);
int blendFuncSeparate(lua_State* L);
int deleteProgram(lua_State* L);
int disable(lua_State* L);
int disableVertexAttribArray(lua_State* L);
int enable(lua_State* L);
int enableVertexAttribArray(lua_State* L);
int pixelStorei(lua_State* L);
int useProgram(lua_State* L);

} // namespace tesmo::bindings::gl
