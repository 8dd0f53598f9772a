/*
 * Tests script arguments, converts Lua numbers and tables to GL types, and works out how many
 * bytes GL touches for a rectangle of pixels. A wrapper tests the types first, then asks for the
 * bytes needed, passes that figure to checkedCount and only then reads the table, so that a too
 * small count raises an error before an array is allocated. The pixel and attribute questions are
 * put to the current GL context, so they hold for the state at the moment of the call.
 */
#include "scripting/lua-bindings/manual/LuaGLArguments.h"

#include "renderer/PixelStoreNames.h"

#include <tolua++.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tesmo::bindings::gl
{

namespace
{

using namespace tesmo::gles3;

// As large as the largest pixel known here, four components of 4 bytes, so an unknown pair asks
// for too much rather than too little.
constexpr int64_t kUnknownPixelBytes = 16;

bool positionMatches(lua_State* L, int index, char kind, tolua_Error* error)
{
    switch (kind)
    {
    case 'n':
        return tolua_isnumber(L, index, 0, error) != 0;
    case 's':
        // tolua_isstring lets nil pass, so nil is turned away here and the error filled in by
        // hand.
        if (lua_isnil(L, index))
        {
            error->index = index;
            error->array = 0;
            error->type = "string";
            return false;
        }
        return tolua_isstring(L, index, 0, error) != 0;
    case 'b':
        return tolua_isboolean(L, index, 0, error) != 0;
    case 't':
        return tolua_istable(L, index, 0, error) != 0;
    case 'T':
        return lua_gettop(L) < index || tolua_istable(L, index, 0, error) != 0;
    default:
        return false;
    }
}

// Whether the current context is ES 3 or later, whose pixel store has more than the alignment.
bool isES3OrLater()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr const char* kPrefix = "OpenGL ES ";
    // "OpenGL ES 3.2" gives 3. A missing text, or one that starts otherwise, as on desktop GL,
    // counts as older than ES 3.
    if (version == nullptr || std::strncmp(version, kPrefix, std::strlen(kPrefix)) != 0)
        return false;
    return std::atoi(version + std::strlen(kPrefix)) >= 3;
}

GLint integerState(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

int64_t componentsOf(GLenum format)
{
    switch (format)
    {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
    case 0x1903: // RED
    case 0x8D94: // RED_INTEGER
        return 1;
    case GL_LUMINANCE_ALPHA:
    case 0x8227: // RG
    case 0x8228: // RG_INTEGER
    case 0x84F9: // DEPTH_STENCIL
        return 2;
    case GL_RGB:
    case 0x8D98: // RGB_INTEGER
        return 3;
    case GL_RGBA:
    case 0x80E1: // BGRA
    case 0x8D99: // RGBA_INTEGER
        return 4;
    default:
        return 0;
    }
}

// Bytes of one pixel; 0 when the pair is unknown.
int64_t pixelBytes(GLenum format, GLenum type)
{
    // A packed type holds the whole pixel in one value, so its size does not depend on the format.
    switch (type)
    {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    case 0x84FA: // UNSIGNED_INT_24_8
    case 0x8368: // UNSIGNED_INT_2_10_10_10_REV
    case 0x8C3B: // UNSIGNED_INT_10F_11F_11F_REV
    case 0x8C3E: // UNSIGNED_INT_5_9_9_9_REV
        return 4;
    case 0x8DAD: // FLOAT_32_UNSIGNED_INT_24_8_REV
        return 8;
    default:
        break;
    }
    int64_t componentBytes = 0;
    switch (type)
    {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        componentBytes = 1;
        break;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case 0x8D61: // HALF_FLOAT_OES
    case 0x140B: // HALF_FLOAT
        componentBytes = 2;
        break;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        componentBytes = 4;
        break;
    default:
        return 0;
    }
    // An unknown format has 0 components, which makes the product 0 and marks the pair as unknown.
    return componentBytes * componentsOf(format);
}

int64_t imageBytes(GLsizei width, GLsizei height, GLenum format, GLenum type, GLint alignment, GLint rowLength,
                   GLint skipRows, GLint skipPixels)
{
    if (width <= 0 || height <= 0)
        return 0;
    int64_t bytesPerPixel = pixelBytes(format, type);
    if (bytesPerPixel == 0)
        bytesPerPixel = kUnknownPixelBytes;
    // Every factor is below 2^32, so 128 bits hold the product; past int64 it saturates.
    using Wide = unsigned __int128;
    const Wide pixelsPerRow = static_cast<Wide>(rowLength > 0 ? rowLength : width);
    const Wide align = static_cast<Wide>(std::max<GLint>(alignment, 1));
    const Wide stride = (pixelsPerRow * static_cast<Wide>(bytesPerPixel) + align - 1) / align * align;
    const Wide rows = static_cast<Wide>(std::max<GLint>(skipRows, 0)) + static_cast<Wide>(height) - 1;
    const Wide lastRow = (static_cast<Wide>(std::max<GLint>(skipPixels, 0)) + static_cast<Wide>(width)) *
                         static_cast<Wide>(bytesPerPixel);
    // The last row is not padded. For 3 x 2 pixels of RGB bytes at alignment 4, a row of 9 bytes
    // has a stride of 12, and 12 + 9 gives 21. Skipping 1 row and 2 pixels makes it 2 * 12 + 5 * 3
    // = 39.
    const Wide bytes = rows * stride + lastRow;
    constexpr auto kMostBytes = static_cast<Wide>(std::numeric_limits<int64_t>::max());
    return bytes > kMostBytes ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(bytes);
}

template<typename T, typename Convert>
std::vector<T> entries(lua_State* L, int index, size_t count, Convert convert)
{
    std::vector<T> values(count, T{});
    for (size_t i = 0; i < count; ++i)
    {
        lua_rawgeti(L, index, static_cast<int>(i + 1));
        // Only real numbers are converted; a numeric string in the table reads as 0, although
        // lua_tonumber would take it.
        if (lua_type(L, -1) == LUA_TNUMBER)
            values[i] = convert(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return values;
}

} // namespace

void checkArguments(lua_State* L, const char* kinds, const char* message)
{
    tolua_Error error;
    int index = 1;
    for (const char* kind = kinds; *kind != '\0'; ++kind, ++index)
    {
        if (!positionMatches(L, index, *kind, &error))
        {
            tolua_error(L, message, &error);
            return;
        }
    }
    // Index now stands one past the last tested position, so an extra argument raises the error
    // too.
    if (!tolua_isnoobj(L, index, &error))
        tolua_error(L, message, &error);
}

void raiseArgumentError(lua_State* L, const char* message, int index, const char* expected)
{
    tolua_Error error;
    error.index = index;
    error.array = 0;
    error.type = expected;
    tolua_error(L, message, &error);
}

// Casting a double outside the target's range is undefined, hence the detour through fmod:
// 4294967297 gives 1, and -1 gives 4294967295, which becomes -1 again when cast to a signed 32-bit
// type.
uint32_t wrappedInteger(double value)
{
    if (!std::isfinite(value))
        return 0;
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<uint32_t>(wrapped);
}

int64_t countAt(lua_State* L, int index)
{
    // This is 2^53, up to which a double holds whole numbers exactly, and it lies well inside
    // int64.
    constexpr double kLimit = 9007199254740992.0;
    const double value = std::trunc(lua_tonumber(L, index));
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

size_t checkedCount(lua_State* L, int countIndex, int64_t needed, const char* message)
{
    const int64_t count = countAt(L, countIndex);
    // A byte count that imageBytes saturated is larger than anything countAt returns, so it ends
    // here as an error. More entries than needed are accepted.
    if (count < 0 || count < needed || count > kMaxTableEntries)
        raiseArgumentError(L, message, countIndex, "count of what GL reads");
    return static_cast<size_t>(std::max<int64_t>(count, 0));
}

std::vector<GLfloat> floatEntries(lua_State* L, int index, size_t count)
{
    return entries<GLfloat>(L, index, count, [](double value) { return static_cast<GLfloat>(value); });
}

// Going through wrappedInteger keeps the bit pattern of unsigned values: 4294967295 is stored as
// -1.
std::vector<GLint> intEntries(lua_State* L, int index, size_t count)
{
    return entries<GLint>(L, index, count, [](double value) { return static_cast<GLint>(wrappedInteger(value)); });
}

std::vector<GLubyte> byteEntries(lua_State* L, int index, size_t count)
{
    return entries<GLubyte>(L, index, count,
                            [](double value) { return static_cast<GLubyte>(wrappedInteger(value) & 0xFFu); });
}

int64_t unpackedImageBytes(GLsizei width, GLsizei height, GLenum format, GLenum type)
{
    if (width <= 0 || height <= 0)
        return 0;
    const GLint alignment = integerState(GL_UNPACK_ALIGNMENT);
    // The row length and skip names exist only from ES 3 on; asking an older context would leave a
    // GL error behind, so zeros stand for them.
    if (!isES3OrLater())
        return imageBytes(width, height, format, type, alignment, 0, 0, 0);
    return imageBytes(width, height, format, type, alignment, integerState(kUnpackRowLength),
                      integerState(kUnpackSkipRows), integerState(kUnpackSkipPixels));
}

int64_t packedImageBytes(GLsizei width, GLsizei height, GLenum format, GLenum type)
{
    if (width <= 0 || height <= 0)
        return 0;
    const GLint alignment = integerState(GL_PACK_ALIGNMENT);
    if (!isES3OrLater())
        return imageBytes(width, height, format, type, alignment, 0, 0, 0);
    return imageBytes(width, height, format, type, alignment, integerState(kPackRowLength),
                      integerState(kPackSkipRows), integerState(kPackSkipPixels));
}

bool pixelUnpackBufferBound()
{
    // The version test comes first so that an older context is not asked for a binding it does not
    // know.
    return isES3OrLater() && integerState(kPixelUnpackBufferBinding) != 0;
}

bool pixelPackBufferBound()
{
    return isES3OrLater() && integerState(kPixelPackBufferBinding) != 0;
}

// Asks GL itself and not the engine's cache, so arrays a script enabled are seen as well.
int firstEnabledAttributeWithoutBuffer()
{
    const GLint attributes = integerState(GL_MAX_VERTEX_ATTRIBS);
    for (GLint index = 0; index < attributes; ++index)
    {
        GLint enabled = 0;
        glGetVertexAttribiv(static_cast<GLuint>(index), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (enabled == 0)
            continue;
        GLint buffer = 0;
        glGetVertexAttribiv(static_cast<GLuint>(index), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        if (buffer == 0)
            return index;
    }
    return -1;
}

} // namespace tesmo::bindings::gl
