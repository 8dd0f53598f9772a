#pragma once

// Argument handling shared by the wrappers of the module "gl", generated and hand-written:
// tolua++-style position tests that raise the argument error, number conversions that never
// overflow, value tables read into arrays, and the byte counts GL reads or writes for a
// rectangle of pixels, so that no array handed to GL is shorter than what GL touches.

#include <GLES2/gl2.h>
#include <lua.hpp>

#include <cstdint>
#include <vector>

namespace tesmo::bindings::gl
{

// Tests positions 1.. against `kinds`, one letter each: 'n' a number, 's' a string (nil is
// refused: GL must never get a missing text), 'b' a boolean (nil reads as false), 't' a table,
// 'T' a table or nothing; then that nothing follows. On a mismatch it raises tolua++'s
// argument error with `message` and does not return.
void checkArguments(lua_State* L, const char* kinds, const char* message);

// Raises the argument error for position `index`, where `expected` was needed; does not return.
void raiseArgumentError(lua_State* L, const char* message, int index, const char* expected);

// The whole part of a number modulo 2^32 (NaN and infinities give 0).
uint32_t wrappedInteger(double value);

template<typename T>
T integerAt(lua_State* L, int index)
{
    return static_cast<T>(wrappedInteger(lua_tonumber(L, index)));
}

// A number standing for a GL boolean: the low 8 bits of its whole part.
inline GLboolean glBooleanAt(lua_State* L, int index)
{
    return static_cast<GLboolean>(wrappedInteger(lua_tonumber(L, index)) & 0xFFu);
}

// A count from a script: its whole part, kept within +-2^53 (NaN gives 0).
int64_t countAt(lua_State* L, int index);

// The most entries a value table may hand GL; larger counts are refused before allocating.
inline constexpr int64_t kMaxTableEntries = int64_t{1} << 26;

// Reads the count at `countIndex` for a value table that GL reads `needed` entries of: a
// negative count, one below `needed` or one above kMaxTableEntries raises the argument error.
size_t checkedCount(lua_State* L, int countIndex, int64_t needed, const char* message);

// Entries 1..count of the table at `index`; a missing or non-numeric entry reads as 0.
std::vector<GLfloat> floatEntries(lua_State* L, int index, size_t count);
std::vector<GLint> intEntries(lua_State* L, int index, size_t count);
// The low 8 bits of each entry's whole part.
std::vector<GLubyte> byteEntries(lua_State* L, int index, size_t count);

// Pushes a table of the values at keys 1..count.
template<typename T>
void pushArray(lua_State* L, const T* values, size_t count)
{
    lua_createtable(L, static_cast<int>(count), 0);
    for (size_t i = 0; i < count; ++i)
    {
        lua_pushnumber(L, static_cast<lua_Number>(values[i]));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// Bytes GL reads from client memory for a width x height rectangle of `format` and `type`
// under the current unpack state (alignment; on ES 3 contexts also row length and skips);
// an unknown format or type counts 16 bytes a pixel. 0 for an empty rectangle.
int64_t unpackedImageBytes(GLsizei width, GLsizei height, GLenum format, GLenum type);
// The same for what glReadPixels writes, under the pack state.
int64_t packedImageBytes(GLsizei width, GLsizei height, GLenum format, GLenum type);
// True when a pixel buffer is bound for unpacking (or packing): GL would then take a client
// array for an offset. Only ES 3 contexts have them.
bool pixelUnpackBufferBound();
bool pixelPackBufferBound();

// The index of the first enabled vertex attribute array that reads from no buffer, -1 when every
// enabled one reads from a buffer: an array without one points at client memory.
int firstEnabledAttributeWithoutBuffer();

} // namespace tesmo::bindings::gl
