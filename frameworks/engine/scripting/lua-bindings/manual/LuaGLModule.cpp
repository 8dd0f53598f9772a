/*
 * Gives scripts the GL ES calls as Lua functions. A wrapper tests its arguments first, so that a
 * mistake raises a Lua error before state changes, then copies value tables into arrays, makes the
 * call and pushes the results. State the engine relies on is guarded in two ways: ScriptGLState
 * saves a group before a call changes it, and the state cache is made to forget after calls that
 * go past it. Templates hold the shapes that many calls share, and one set of buffer names ties
 * creating, filling and deleting buffers together.
 */
#include "scripting/lua-bindings/manual/LuaGLModule.h"

#include "renderer/FrameClear.h"
#include "renderer/GLStateCache.h"
#include "renderer/ScriptGLState.h"
#include "scripting/lua-bindings/manual/LuaGLArguments.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <unordered_set>

namespace tesmo::bindings::gl
{

namespace
{

// Large enough for any query answer GL writes for one parameter (a matrix at most).
template<typename T>
using QueryStorage = std::array<T, 16>;

// The buffer must have at least one element, as the upper bound is its size less one; the callers
// allocate two or more. Clamping keeps an unexpected count from GL inside the buffer.
void pushString(lua_State* L, const std::vector<GLchar>& buffer, GLsizei written)
{
    const auto length = static_cast<size_t>(std::clamp<GLsizei>(written, 0, static_cast<GLsizei>(buffer.size()) - 1));
    lua_pushlstring(L, buffer.data(), length);
}

// --- creating and deleting single objects

template<void (*Generate)(GLsizei, GLuint*)>
int createOne(lua_State* L, const char* kinds, const char* message)
{
    checkArguments(L, kinds, message);
    // Stays 0 when GL generates nothing, and 0 is what the script then gets.
    GLuint name = 0;
    Generate(1, &name);
    lua_pushnumber(L, static_cast<lua_Number>(name));
    return 1;
}

// The buffers scripts made: the only ones whose storage a script may give anew, write or delete.
// The engine's own are sized for what it maps and writes into them.
std::unordered_set<GLuint>& scriptBuffers()
{
    // One set for the whole process, not one for each Lua state. Names enter in createBuffer and
    // leave in deleteBuffer.
    static std::unordered_set<GLuint> names;
    return names;
}

// True when the buffer bound to the target is none or one a script made; other targets GL refuses.
bool scriptBufferBound(GLenum target)
{
    GLenum binding = 0;
    if (target == GL_ARRAY_BUFFER)
        binding = GL_ARRAY_BUFFER_BINDING;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        binding = GL_ELEMENT_ARRAY_BUFFER_BINDING;
    else
        return true;
    GLint bound = 0;
    glGetIntegerv(binding, &bound);
    // With no buffer bound the call may go on: GL refuses the upload by itself and no storage is
    // written.
    return bound == 0 || scriptBuffers().contains(static_cast<GLuint>(bound));
}

// Reads the target from position 1, so the caller must have tested its arguments already.
void checkScriptBufferBound(lua_State* L, const char* message)
{
    if (!scriptBufferBound(integerAt<GLenum>(L, 1)))
        raiseArgumentError(L, message, 1, "a target whose bound buffer a script made");
}

// An array without a buffer points at client memory the engine set up, long gone by the time a
// script draws: the error names it and the way to switch it off.
void checkEnabledAttributesHaveBuffers(lua_State* L, const char* message)
{
    const int unbacked = firstEnabledAttributeWithoutBuffer();
    if (unbacked < 0)
        return;
    const std::string expected = "enabled attribute arrays reading from buffers, but array " +
                                 std::to_string(unbacked) +
                                 " is enabled without one: gl.disableVertexAttribArray(" + std::to_string(unbacked) +
                                 "), or gl.glEnableVertexAttribs(mask) to enable exactly the arrays of the mask's bits";
    // Position 1 is not what is wrong; the argument error only carries the text to the script.
    raiseArgumentError(L, message, 1, expected.c_str());
}

// Tests its argument itself, which lets it serve as the callback that changing() takes. GL ignores
// the name 0 and names it does not know.
template<void (*Delete)(GLsizei, const GLuint*)>
int deleteOne(lua_State* L, const char* message)
{
    checkArguments(L, "n", message);
    const GLuint name = integerAt<GLuint>(L, 1);
    Delete(1, &name);
    return 0;
}

// --- value tables

template<typename T, void (*Upload)(GLint, GLsizei, const T*), int Components>
int uniformVector(lua_State* L, const char* message)
{
    checkArguments(L, "nnnt", message);
    const GLsizei count = integerAt<GLsizei>(L, 2);
    // Positions are location, vector count, entry count and table. Three vectors of 2 components
    // need 6 entries, so an entry count of 5 raises the error, while with 8 the last two are not
    // used. The product is taken in 64 bits so that a huge vector count cannot overflow, and a
    // negative one needs nothing here and is left for GL to refuse.
    const size_t entries = checkedCount(L, 3, static_cast<int64_t>(std::max<GLsizei>(count, 0)) * Components, message);
    // Before the upload, since afterwards the old values could no longer be saved.
    tesmo::GL::ScriptGLState::willChange(tesmo::GL::ScriptGLState::Uniforms);
    // The element type picks the conversion at compile time. The temporary array lives until the
    // end of the full expression, so its pointer stays valid throughout the upload.
    if constexpr (std::is_same_v<T, GLfloat>)
        Upload(integerAt<GLint>(L, 1), count, floatEntries(L, 4, entries).data());
    else
        Upload(integerAt<GLint>(L, 1), count, intEntries(L, 4, entries).data());
    return 0;
}

// Uploads one matrix. Positions are location, transpose flag, entry count and table, and kinds
// says whether the flag is a boolean or a number.
template<void (*Upload)(GLint, GLsizei, GLboolean, const GLfloat*), int Side>
int uniformMatrix(lua_State* L, const char* kinds, const char* message)
{
    checkArguments(L, kinds, message);
    // One matrix is all GL reads here, for example 9 entries for side 3; further entries are
    // ignored.
    const size_t entries = checkedCount(L, 3, Side * Side, message);
    tesmo::GL::ScriptGLState::willChange(tesmo::GL::ScriptGLState::Uniforms);
    // A numeric flag keeps only its low 8 bits, so 256 counts as false.
    const GLboolean transpose = kinds[1] == 'b' ? static_cast<GLboolean>(lua_toboolean(L, 2) != 0 ? GL_TRUE : GL_FALSE)
                                                : glBooleanAt(L, 2);
    Upload(integerAt<GLint>(L, 1), 1, transpose, floatEntries(L, 4, entries).data());
    return 0;
}

template<void (*Set)(GLuint, const GLfloat*), int Components>
int vertexAttribVector(lua_State* L, const char* message)
{
    checkArguments(L, "nnt", message);
    // Positions are attribute index, entry count and table, and the count must cover the
    // components this form sets.
    const size_t entries = checkedCount(L, 2, Components, message);
    tesmo::GL::ScriptGLState::willChange(tesmo::GL::ScriptGLState::AttributeValues);
    Set(integerAt<GLuint>(L, 1), floatEntries(L, 3, entries).data());
    return 0;
}

// --- queries

template<void (*Query)(GLuint, GLenum, GLint*)>
int integerParameter(lua_State* L, const char* message)
{
    checkArguments(L, "nn", message);
    // Filled with zeros, so a query GL refuses gives the script 0. The array has room for queries
    // that write several values, of which only the first is returned.
    QueryStorage<GLint> values{};
    Query(integerAt<GLuint>(L, 1), integerAt<GLenum>(L, 2), values.data());
    lua_pushnumber(L, static_cast<lua_Number>(values[0]));
    return 1;
}

// A text whose length GL reports first: an info log or a shader's source.
template<void (*Length)(GLuint, GLenum, GLint*), void (*Text)(GLuint, GLsizei, GLsizei*, GLchar*)>
int textOf(lua_State* L, GLenum lengthName, const char* message)
{
    checkArguments(L, "n", message);
    const GLuint object = integerAt<GLuint>(L, 1);
    GLint length = 0;
    Length(object, lengthName, &length);
    // The length GL reports includes the closing zero, and 0 means there is no text. It also stays
    // 0 when GL does not know the object, so nothing is fetched then.
    if (length <= 0 || length > kMaxTableEntries)
    {
        lua_pushliteral(L, "");
        return 1;
    }
    // One element more than reported, so a zero always follows the text. For the source "abc" GL
    // reports 4, the buffer gets 5 and written becomes 3.
    std::vector<GLchar> buffer(static_cast<size_t>(length) + 1, 0);
    GLsizei written = 0;
    Text(object, length, &written, buffer.data());
    pushString(L, buffer, written);
    return 1;
}

template<void (*Active)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)>
int activeVariable(lua_State* L, GLenum longestName, const char* message)
{
    checkArguments(L, "nn", message);
    const GLuint program = integerAt<GLuint>(L, 1);
    GLint longest = 0;
    glGetProgramiv(program, longestName, &longest);
    // The reported length is bounded before it becomes an allocation: at least 1, when the program
    // is unknown or has no variables, and at most 65536. The extra element is not offered to GL.
    std::vector<GLchar> name(static_cast<size_t>(std::clamp<GLint>(longest, 1, 1 << 16)) + 1, 0);
    GLsizei written = 0;
    // The values a script sees when GL refuses the index or the program: size -1, type -1 and a
    // name of no characters.
    GLint size = -1;
    GLenum type = static_cast<GLenum>(-1);
    Active(program, integerAt<GLuint>(L, 2), static_cast<GLsizei>(name.size() - 1), &written, &size, &type,
           name.data());
    lua_pushnumber(L, static_cast<lua_Number>(size));
    // By way of a signed integer, so the type of a refused query arrives as -1 and not as
    // 4294967295.
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<GLint>(type)));
    pushString(L, name, written);
    return 3;
}

// Components of a uniform type read with glGetUniformiv (negative) or glGetUniformfv
// (positive); 0 for the types scripts cannot read (booleans, samplers).
int uniformComponents(GLenum type)
{
    switch (type)
    {
    case GL_INT:
        return -1;
    case GL_INT_VEC2:
        return -2;
    case GL_INT_VEC3:
        return -3;
    case GL_INT_VEC4:
        return -4;
    case GL_FLOAT:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
    case GL_FLOAT_MAT2:
        return 4;
    case GL_FLOAT_MAT3:
        return 9;
    case GL_FLOAT_MAT4:
        return 16;
    default:
        return 0;
    }
}

// The type of the active uniform whose location is `location`; for an array, the element
// "name[j]" whose own location it is. 0 when no active uniform has that location.
GLenum typeOfUniformAt(GLuint program, GLint location)
{
    // GL answers -1 for a name without a location, so a negative location would match uniforms
    // that have none, such as members of uniform blocks.
    if (location < 0)
        return 0;
    GLint uniforms = 0;
    GLint longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<GLchar> name(static_cast<size_t>(std::clamp<GLint>(longest, 1, 1 << 16)) + 1, 0);
    for (GLint index = 0; index < uniforms; ++index)
    {
        std::fill(name.begin(), name.end(), 0);
        GLsizei written = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(index), static_cast<GLsizei>(name.size() - 1), &written, &size,
                           &type, name.data());
        std::string text(name.data(), static_cast<size_t>(std::clamp<GLsizei>(written, 0, longest)));
        if (size <= 1)
        {
            if (glGetUniformLocation(program, text.c_str()) == location)
                return type;
            continue;
        }
        // GL reports an array under the name of its first element. "weights[0]" is cut to
        // "weights", from which the loop below builds "weights[0]", "weights[1]" and so on.
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "[0]") == 0)
            text.resize(text.size() - 3);
        // Each element is looked up by name, because the code does not assume that the locations
        // of an array follow one another.
        for (GLint element = 0; element < size; ++element)
        {
            const std::string elementName = text + "[" + std::to_string(element) + "]";
            if (glGetUniformLocation(program, elementName.c_str()) == location)
                return type;
        }
    }
    return 0;
}

// The leading "#f" is tolua++'s mark for an argument error and does not appear in the text a
// script sees; the same holds for the other messages here.
constexpr const char* kGetUniformError = "#ferror in function 'glGetUniformfv'.";

template<typename... Parameters, size_t... Index>
void callWithIntegers(lua_State* L, void (*call)(Parameters...), std::index_sequence<Index...> /*positions*/)
{
    // Parameter 0 is read from stack position 1, and each value is cast to the type of its own
    // parameter.
    call(integerAt<Parameters>(L, static_cast<int>(Index) + 1)...);
}

// Raises the message unless the script gave one integer for each parameter.
template<typename... Parameters>
void checkIntegers(lua_State* L, const char* message)
{
    // Expands to one 'n' for each parameter: a call taking GLenum and GLuint gets "nn". The array
    // is static, so its pointer outlives the expression.
    static constexpr char kKinds[] = {(static_cast<void>(sizeof(Parameters)), 'n')..., '\0'};
    checkArguments(L, kKinds, message);
}

// A call made with the script's integer arguments once they are checked.
template<typename... Parameters>
int withIntegers(lua_State* L, void (*call)(Parameters...), const char* message)
{
    // Callers that must act between the check and the call, such as bindBuffer, check beforehand
    // as well; the second pass changes nothing.
    checkIntegers<Parameters...>(L, message);
    callWithIntegers(L, call, std::index_sequence_for<Parameters...>{});
    return 0;
}

// A call that changes what the engine's state cache remembers (program, blending, textures and
// their unit, enabled attribute arrays), made as given with integer arguments; the cache then
// forgets, so that the engine's next draw sets what it needs instead of trusting what it set
// last. No engine vertex array may be bound while a script changes attribute state.
template<typename... Parameters>
int forgettingCachedState(lua_State* L, void (*call)(Parameters...), const char* message)
{
    checkIntegers<Parameters...>(L, message);
    // Comes after the check, so a wrong argument leaves the engine's bindings alone, and before
    // the call, because GL stores enabled attribute arrays in whichever vertex array is bound.
    tesmo::GL::bindVAO(0);
    callWithIntegers(L, call, std::index_sequence_for<Parameters...>{});
    tesmo::GL::forgetGLState();
    return 0;
}

// A call that changes a group of state the engine relies on outside its cache: the group is saved
// once the arguments are checked, and put back before the engine draws again.
int changing(lua_State* L, tesmo::GL::ScriptGLState::Group group, int (*call)(lua_State*, const char*),
             const char* message)
{
    // The callback tests the argument again, but by then the group would already be saved. The
    // fixed "n" limits this helper to calls that take a single number.
    checkArguments(L, "n", message);
    tesmo::GL::ScriptGLState::willChange(group);
    return call(L, message);
}

// glEnable or glDisable: the capability's setting is saved before the switch, and the cache
// forgets, since blending is one of them.
int switching(lua_State* L, void (*call)(GLenum), const char* message)
{
    // Needed although forgettingCachedState checks too, because the capability is read from the
    // stack before that.
    checkIntegers<GLenum>(L, message);
    tesmo::GL::ScriptGLState::willSwitch(integerAt<GLenum>(L, 1));
    return forgettingCachedState(L, call, message);
}

} // namespace

std::vector<std::string> splitExtensionString(std::string_view extensions)
{
    std::vector<std::string> pieces;
    const size_t length = extensions.size();
    size_t start = 0;
    size_t i = 0;
    // Runs up to and including the length, so that the end of the text closes the last piece just
    // as a separator does. An empty text therefore gives one empty piece.
    while (i < length + 1)
    {
        if (i == length || extensions[i] == ' ' || extensions[i] == ',')
        {
            pieces.emplace_back(extensions.substr(start, i - start));
            start = i + 1;
            // The first character of the next piece is not tested. In "A B " the final space moves
            // i to 5, past the end position 4, so no empty piece follows "B".
            i += 2;
        }
        else
        {
            ++i;
        }
    }
    return pieces;
}

int getSupportedExtensions(lua_State* L)
{
    checkArguments(L, "", "#ferror in function 'glGetSupportedExtensions'.");
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // GL gives null when it has no string to return, for example without a current context, and a
    // string_view must not be built from null.
    const std::vector<std::string> pieces = splitExtensionString(text != nullptr ? text : "");
    lua_createtable(L, static_cast<int>(pieces.size()), 0);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        lua_pushlstring(L, pieces[i].data(), pieces[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int bufferData(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glBufferData'.";
    checkArguments(L, "nntn", kMessage);
    checkScriptBufferBound(L, kMessage);
    // No minimum is needed, since the count itself sets the size of the upload: 6 entries make 24
    // bytes. Where the table is shorter than the count, zeros are uploaded.
    const size_t count = checkedCount(L, 2, 0, kMessage);
    const std::vector<GLfloat> values = floatEntries(L, 3, count);
    glBufferData(integerAt<GLenum>(L, 1), static_cast<GLsizeiptr>(count * sizeof(GLfloat)), values.data(),
                 integerAt<GLenum>(L, 4));
    return 0;
}

int bufferSubData(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glBufferSubData'.";
    checkArguments(L, "nnnt", kMessage);
    checkScriptBufferBound(L, kMessage);
    const size_t count = checkedCount(L, 3, 0, kMessage);
    const std::vector<GLfloat> values = floatEntries(L, 4, count);
    // The offset at position 2 counts floats and not bytes: 3 starts at byte 12.
    glBufferSubData(integerAt<GLenum>(L, 1), static_cast<GLintptr>(countAt(L, 2) * 4),
                    static_cast<GLsizeiptr>(count * sizeof(GLfloat)), values.data());
    return 0;
}

int compressedTexImage2D(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glCompressedTexImage2D'.";
    checkArguments(L, "nnnnnnnnt", kMessage);
    // Refused before the table is read, since GL would take the array's address for an offset into
    // that buffer.
    if (pixelUnpackBufferBound())
        raiseArgumentError(L, kMessage, 9, "no pixel unpack buffer bound");
    const GLsizei imageSize = integerAt<GLsizei>(L, 7);
    // The entry count must cover the image size, because GL is told the image size and reads that
    // many bytes. A negative image size needs no entries here and goes to GL, which refuses it.
    const size_t count = checkedCount(L, 8, std::max<GLsizei>(imageSize, 0), kMessage);
    const std::vector<GLubyte> data = byteEntries(L, 9, count);
    glCompressedTexImage2D(integerAt<GLenum>(L, 1), integerAt<GLint>(L, 2), integerAt<GLenum>(L, 3),
                           integerAt<GLsizei>(L, 4), integerAt<GLsizei>(L, 5), integerAt<GLint>(L, 6), imageSize,
                           data.data());
    return 0;
}

int compressedTexSubImage2D(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glCompressedTexSubImage2D'.";
    checkArguments(L, "nnnnnnnnnt", kMessage);
    if (pixelUnpackBufferBound())
        raiseArgumentError(L, kMessage, 10, "no pixel unpack buffer bound");
    // This form has a second offset in front, so size, entry count and table each stand one
    // position later than in compressedTexImage2D.
    const GLsizei imageSize = integerAt<GLsizei>(L, 8);
    const size_t count = checkedCount(L, 9, std::max<GLsizei>(imageSize, 0), kMessage);
    const std::vector<GLubyte> data = byteEntries(L, 10, count);
    glCompressedTexSubImage2D(integerAt<GLenum>(L, 1), integerAt<GLint>(L, 2), integerAt<GLint>(L, 3),
                              integerAt<GLint>(L, 4), integerAt<GLsizei>(L, 5), integerAt<GLsizei>(L, 6),
                              integerAt<GLenum>(L, 7), imageSize, data.data());
    return 0;
}

int deleteBuffer(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glDeleteBuffers'.";
    checkArguments(L, "n", kMessage);
    const auto name = integerAt<GLuint>(L, 1);
    // Test and removal are one step, as erase tells whether the name was listed. The name has to
    // leave the set, because GL may hand it out again, perhaps for a buffer of the engine. Name 0
    // passes, as GL ignores it.
    if (name != 0 && scriptBuffers().erase(name) == 0)
        raiseArgumentError(L, kMessage, 1, "a buffer a script made");
    // Deleting a bound buffer unbinds it.
    tesmo::GL::bindVAO(0);
    // Ahead of the deletion, which would otherwise have cleared the binding that is to be saved.
    tesmo::GL::ScriptGLState::willChange(tesmo::GL::ScriptGLState::Buffers);
    return deleteOne<glDeleteBuffers>(L, kMessage);
}

// Deleting a bound framebuffer or renderbuffer unbinds it.
int deleteFramebuffer(lua_State* L)
{
    return changing(L, tesmo::GL::ScriptGLState::Framebuffer,
                    deleteOne<glDeleteFramebuffers>, "#ferror in function 'glDeleteFramebuffers'.");
}

int deleteRenderbuffer(lua_State* L)
{
    return changing(L, tesmo::GL::ScriptGLState::Renderbuffer,
                    deleteOne<glDeleteRenderbuffers>, "#ferror in function 'glDeleteRenderbuffers'.");
}

int deleteTexture(lua_State* L)
{
    checkArguments(L, "n", "#ferror in function 'glDeleteTextures'.");
    // Through the cache, which forgets the name on every unit that held it.
    tesmo::GL::deleteTexture(integerAt<GLuint>(L, 1));
    return 0;
}

// Only a mask that includes the depth bit marks the depth buffer as touched; clearing colour or
// stencil alone leaves that mark as it is.
int clear(lua_State* L)
{
    checkArguments(L, "n", "#ferror in function 'glClear'.");
    const auto mask = integerAt<GLbitfield>(L, 1);
    // The frame's own clear skips the depth buffer while nothing wrote it.
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0)
        tesmo::FrameClear::markDepthTouched();
    glClear(mask);
    return 0;
}

int drawArrays(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glDrawArrays'.";
    checkArguments(L, "nnn", kMessage);
    // GL does not report such an array as an error but reads from the address it holds, so the
    // test must come before the draw.
    checkEnabledAttributesHaveBuffers(L, kMessage);
    glDrawArrays(integerAt<GLenum>(L, 1), integerAt<GLint>(L, 2), integerAt<GLsizei>(L, 3));
    return 0;
}

// Draws in one of two ways. With an index count of 0 the indices come from the bound element
// buffer, starting at its first byte; otherwise they come from the table at position 5, and no
// element buffer may be bound.
int drawElements(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glDrawElements'.";
    checkArguments(L, "nnnnT", kMessage);
    const GLenum mode = integerAt<GLenum>(L, 1);
    const GLsizei count = integerAt<GLsizei>(L, 2);
    const GLenum type = integerAt<GLenum>(L, 3);
    // Another index type draws nothing and raises no error.
    if (type != GL_UNSIGNED_INT && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_BYTE)
        return 0;
    const int64_t indexCount = countAt(L, 4);
    GLint elementBuffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    checkEnabledAttributesHaveBuffers(L, kMessage);
    if (indexCount == 0)
    {
        // GL reads the indices from the bound element buffer; without one, null would be memory.
        if (elementBuffer == 0)
            raiseArgumentError(L, kMessage, 4, "an index count, or an element buffer bound");
        glDrawElements(mode, count, type, nullptr);
        return 0;
    }
    // The argument test lets the table be absent, because the form with count 0 has none; here it
    // is required.
    if (lua_gettop(L) < 5)
        raiseArgumentError(L, kMessage, 5, "table");
    // With an element buffer bound, GL would take the table's array for an offset.
    if (elementBuffer != 0)
        raiseArgumentError(L, kMessage, 5, "no table while an element buffer is bound");
    // GL reads count indices, so the index count the script states must be at least that. With
    // count 6, an index count of 5 raises the error.
    const size_t entries = checkedCount(L, 4, std::max<GLsizei>(count, 0), kMessage);
    const std::vector<GLint> indices = intEntries(L, 5, entries);
    // GL reads the indices tightly packed in the given type, so they are copied into an array of
    // exactly that width.
    if (type == GL_UNSIGNED_INT)
    {
        // Indices above 2147483647 were held as negative integers, and this conversion brings
        // their unsigned value back.
        const std::vector<GLuint> wide(indices.begin(), indices.end());
        glDrawElements(mode, count, type, wide.data());
    }
    else if (type == GL_UNSIGNED_SHORT)
    {
        // Only the low 16 bits survive, so index 65537 becomes 1; in the byte form below, 258
        // becomes 2.
        std::vector<GLushort> narrow(entries);
        std::transform(indices.begin(), indices.end(), narrow.begin(),
                       [](GLint index) { return static_cast<GLushort>(index); });
        glDrawElements(mode, count, type, narrow.data());
    }
    else
    {
        std::vector<GLubyte> bytes(entries);
        std::transform(indices.begin(), indices.end(), bytes.begin(),
                       [](GLint index) { return static_cast<GLubyte>(index); });
        glDrawElements(mode, count, type, bytes.data());
    }
    return 0;
}

int createBuffer(lua_State* L)
{
    const int results = createOne<glGenBuffers>(L, "", "#ferror in function 'glGenBuffers'.");
    // Reads back the name createOne has just pushed and leaves it there as the result. A Lua
    // number holds any 32-bit name exactly.
    scriptBuffers().insert(static_cast<GLuint>(lua_tonumber(L, -1)));
    return results;
}

// Scripts pass one number here and to createRenderbuffer, while createBuffer and createTexture
// take no argument.
int createFramebuffer(lua_State* L)
{
    return createOne<glGenFramebuffers>(L, "n", "#ferror in function 'glGenFramebuffers'.");
}

int createRenderbuffer(lua_State* L)
{
    return createOne<glGenRenderbuffers>(L, "n", "#ferror in function 'glGenRenderbuffers'.");
}

int createTexture(lua_State* L)
{
    return createOne<glGenTextures>(L, "", "#ferror in function 'glGenTextures'.");
}

int getActiveAttrib(lua_State* L)
{
    return activeVariable<glGetActiveAttrib>(L, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH,
                                             "#ferror in function 'glGetActiveAttrib'.");
}

int getActiveUniform(lua_State* L)
{
    return activeVariable<glGetActiveUniform>(L, GL_ACTIVE_UNIFORM_MAX_LENGTH,
                                              "#ferror in function 'glGetActiveUniform'.");
}

int getAttachedShaders(lua_State* L)
{
    checkArguments(L, "n", "#ferror in function 'glGetAttachedShaders'.");
    const GLuint program = integerAt<GLuint>(L, 1);
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    // The count stays 0 for a program GL does not know, so that case gives an empty table too.
    if (attached <= 0 || attached > 1 << 16)
    {
        lua_newtable(L);
        return 1;
    }
    std::vector<GLuint> shaders(static_cast<size_t>(attached), 0);
    GLsizei written = 0;
    glGetAttachedShaders(program, attached, &written, shaders.data());
    // Only as many names as GL says it wrote are handed over, even if that is fewer than it
    // announced.
    pushArray(L, shaders.data(), static_cast<size_t>(std::clamp<GLsizei>(written, 0, attached)));
    return 1;
}

int getProgramInfoLog(lua_State* L)
{
    return textOf<glGetProgramiv, glGetProgramInfoLog>(L, GL_INFO_LOG_LENGTH,
                                                       "#ferror in function 'glGetProgramInfoLog'.");
}

int getProgramParameter(lua_State* L)
{
    return integerParameter<glGetProgramiv>(L, "#ferror in function 'glGetProgramiv'.");
}

int getShaderInfoLog(lua_State* L)
{
    return textOf<glGetShaderiv, glGetShaderInfoLog>(L, GL_INFO_LOG_LENGTH, "#ferror in function 'glGetShaderInfoLog'.");
}

int getShaderSource(lua_State* L)
{
    return textOf<glGetShaderiv, glGetShaderSource>(L, GL_SHADER_SOURCE_LENGTH,
                                                    "#ferror in function 'glGetShaderSource'.");
}

int getShaderParameter(lua_State* L)
{
    return integerParameter<glGetShaderiv>(L, "#ferror in function 'glGetShaderiv'.");
}

int getTexParameter(lua_State* L)
{
    checkArguments(L, "nn", "#ferror in function 'glGetTexParameterfv'.");
    // The values are read as floats, so a setting that is a GL constant, such as a filter, reaches
    // the script as that constant's number.
    QueryStorage<GLfloat> values{};
    glGetTexParameterfv(integerAt<GLenum>(L, 1), integerAt<GLenum>(L, 2), values.data());
    lua_pushnumber(L, static_cast<lua_Number>(values[0]));
    return 1;
}

int getUniform(lua_State* L)
{
    checkArguments(L, "nn", kGetUniformError);
    const GLuint program = integerAt<GLuint>(L, 1);
    const GLint location = integerAt<GLint>(L, 2);
    // GL writes as many values as the uniform has without telling how many, so the type must be
    // known first, both to choose the getter and to size the result table.
    const int components = uniformComponents(typeOfUniformAt(program, location));
    if (components == 0)
        raiseArgumentError(L, kGetUniformError, 2, "location of a numeric uniform");
    if (components < 0)
    {
        QueryStorage<GLint> values{};
        glGetUniformiv(program, location, values.data());
        // The sign only marks integers: a vector of three integers comes as -3 and gives a table
        // of 3.
        pushArray(L, values.data(), static_cast<size_t>(-components));
    }
    else
    {
        // A 4 x 4 matrix fills all 16 places, the most that uniformComponents can return.
        QueryStorage<GLfloat> values{};
        glGetUniformfv(program, location, values.data());
        pushArray(L, values.data(), static_cast<size_t>(components));
    }
    return 1;
}

int readPixels(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glReadPixels'.";
    checkArguments(L, "nnnnnnn", kMessage);
    // Asking for no bytes ends here with an empty table, before the pack buffer or the rectangle
    // is looked at.
    if (countAt(L, 7) <= 0)
    {
        lua_newtable(L);
        return 1;
    }
    const GLsizei width = integerAt<GLsizei>(L, 3);
    const GLsizei height = integerAt<GLsizei>(L, 4);
    const GLenum format = integerAt<GLenum>(L, 5);
    const GLenum type = integerAt<GLenum>(L, 6);
    if (pixelPackBufferBound())
        raiseArgumentError(L, kMessage, 7, "no pixel pack buffer bound");
    // The count must cover what GL writes, row padding included: 3 x 2 pixels of RGB bytes at pack
    // alignment 4 need 21 and not 18.
    const size_t count = checkedCount(L, 7, packedImageBytes(width, height, format, type), kMessage);
    std::vector<GLubyte> pixels(count, 0);
    glReadPixels(integerAt<GLint>(L, 1), integerAt<GLint>(L, 2), width, height, format, type, pixels.data());
    // The table gets all the bytes asked for; those GL did not write, such as padding or a
    // surplus, are 0.
    pushArray(L, pixels.data(), count);
    return 1;
}

int shaderSource(lua_State* L)
{
    checkArguments(L, "ns", "#ferror in function 'glShaderSource'.");
    const GLchar* source = lua_tostring(L, 2);
    // Without a length GL reads up to the first zero byte, so a source holding one ends there. GL
    // copies the text during the call, so the Lua string need not outlive it.
    glShaderSource(integerAt<GLuint>(L, 1), 1, &source, nullptr);
    return 0;
}

int texImage2D(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glTexImage2D'.";
    checkArguments(L, "nnnnnnnnnt", kMessage);
    if (pixelUnpackBufferBound())
        raiseArgumentError(L, kMessage, 10, "no pixel unpack buffer bound");
    const GLsizei width = integerAt<GLsizei>(L, 4);
    const GLsizei height = integerAt<GLsizei>(L, 5);
    const GLenum format = integerAt<GLenum>(L, 7);
    const GLenum type = integerAt<GLenum>(L, 8);
    // The table holds bytes and not pixels: at alignment 4, a 2 x 2 image needs 16 entries as RGBA
    // bytes and 8 as 5-6-5 shorts.
    const size_t count = checkedCount(L, 9, unpackedImageBytes(width, height, format, type), kMessage);
    const std::vector<GLubyte> pixels = byteEntries(L, 10, count);
    glTexImage2D(integerAt<GLenum>(L, 1), integerAt<GLint>(L, 2), integerAt<GLint>(L, 3), width, height,
                 integerAt<GLint>(L, 6), format, type, pixels.data());
    return 0;
}

int texSubImage2D(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glTexSubImage2D'.";
    checkArguments(L, "nnnnnnnnn", kMessage);
    if (pixelUnpackBufferBound())
        raiseArgumentError(L, kMessage, 9, "no pixel unpack buffer bound");
    const GLsizei width = integerAt<GLsizei>(L, 5);
    const GLsizei height = integerAt<GLsizei>(L, 6);
    const GLenum format = integerAt<GLenum>(L, 7);
    const GLenum type = integerAt<GLenum>(L, 8);
    const size_t count = checkedCount(L, 9, unpackedImageBytes(width, height, format, type), kMessage);
    // Zero bytes go up: the form takes no pixel table, only how many bytes the rectangle has.
    const std::vector<GLubyte> zeros(std::max<size_t>(count, 1), 0);
    glTexSubImage2D(integerAt<GLenum>(L, 1), integerAt<GLint>(L, 2), integerAt<GLint>(L, 3), integerAt<GLint>(L, 4),
                    width, height, format, type, zeros.data());
    // The script gets the uploaded zeros back, count of them. For an empty rectangle with count 0
    // the table is empty, although the array keeps one byte so that its pointer is not null.
    pushArray(L, zeros.data(), count);
    return 1;
}

// The vector wrappers differ in element type, GL function and components for each vector. The
// number given to the template must match the GL function, as it decides how many entries are
// demanded.
int uniform1fv(lua_State* L)
{
    return uniformVector<GLfloat, glUniform1fv, 1>(L, "#ferror in function 'glUniform1fv'.");
}

int uniform1iv(lua_State* L)
{
    return uniformVector<GLint, glUniform1iv, 1>(L, "#ferror in function 'glUniform1iv'.");
}

int uniform2fv(lua_State* L)
{
    return uniformVector<GLfloat, glUniform2fv, 2>(L, "#ferror in function 'glUniform2fv'.");
}

int uniform2iv(lua_State* L)
{
    return uniformVector<GLint, glUniform2iv, 2>(L, "#ferror in function 'glUniform2iv'.");
}

int uniform3fv(lua_State* L)
{
    return uniformVector<GLfloat, glUniform3fv, 3>(L, "#ferror in function 'glUniform3fv'.");
}

int uniform3iv(lua_State* L)
{
    return uniformVector<GLint, glUniform3iv, 3>(L, "#ferror in function 'glUniform3iv'.");
}

int uniform4fv(lua_State* L)
{
    return uniformVector<GLfloat, glUniform4fv, 4>(L, "#ferror in function 'glUniform4fv'.");
}

int uniform4iv(lua_State* L)
{
    return uniformVector<GLint, glUniform4iv, 4>(L, "#ferror in function 'glUniform4iv'.");
}

int uniformMatrix2fv(lua_State* L)
{
    return uniformMatrix<glUniformMatrix2fv, 2>(L, "nnnt", "#ferror in function 'glUniformMatrix2fv'.");
}

int uniformMatrix3fv(lua_State* L)
{
    return uniformMatrix<glUniformMatrix3fv, 3>(L, "nnnt", "#ferror in function 'glUniformMatrix3fv'.");
}

// Unlike the two smaller matrices, this form takes the transpose flag as a Lua boolean, so a
// number there raises the error.
int uniformMatrix4fv(lua_State* L)
{
    return uniformMatrix<glUniformMatrix4fv, 4>(L, "nbnt", "#ferror in function 'glUniformMatrix4fv'.");
}

// In these four forms the entry count must reach the number of components, and entries beyond it
// have no effect.
int vertexAttrib1fv(lua_State* L)
{
    return vertexAttribVector<glVertexAttrib1fv, 1>(L, "#ferror in function 'glVertexAttrib1fv'.");
}

int vertexAttrib2fv(lua_State* L)
{
    return vertexAttribVector<glVertexAttrib2fv, 2>(L, "#ferror in function 'glVertexAttrib2fv'.");
}

int vertexAttrib3fv(lua_State* L)
{
    return vertexAttribVector<glVertexAttrib3fv, 3>(L, "#ferror in function 'glVertexAttrib3fv'.");
}

int vertexAttrib4fv(lua_State* L)
{
    return vertexAttribVector<glVertexAttrib4fv, 4>(L, "#ferror in function 'glVertexAttrib4fv'.");
}

int vertexAttribPointer(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glVertexAttribPointer'.";
    checkArguments(L, "nnnbnn", kMessage);
    // The offset is one into the bound array buffer; without a buffer GL would take it for an address.
    GLint arrayBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    if (arrayBuffer == 0)
        raiseArgumentError(L, kMessage, 6, "offset into a bound array buffer");
    const int64_t offset = countAt(L, 6);
    // A negative offset would turn into a huge address in the cast below.
    if (offset < 0)
        raiseArgumentError(L, kMessage, 6, "offset into a bound array buffer");
    // GL records the pointer in the bound vertex array, so the engine's must be unbound first. The
    // array buffer binding is not part of a vertex array, so the buffer tested above still
    // applies.
    tesmo::GL::bindVAO(0);
    glVertexAttribPointer(integerAt<GLuint>(L, 1), integerAt<GLint>(L, 2), integerAt<GLenum>(L, 3),
                          static_cast<GLboolean>(lua_toboolean(L, 4) != 0 ? GL_TRUE : GL_FALSE),
                          integerAt<GLsizei>(L, 5), reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
    return 0;
}

int activeTexture(lua_State* L)
{
    return forgettingCachedState(L, glActiveTexture, "#ferror in function 'glActiveTexture'.");
}

int bindBuffer(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glBindBuffer'.";
    // Checked before anything is unbound or saved, so a call with wrong arguments changes nothing.
    checkIntegers<GLenum, GLuint>(L, kMessage);
    // The bindings saved are those outside any engine vertex array, where the script's go.
    tesmo::GL::bindVAO(0);
    tesmo::GL::ScriptGLState::willChange(tesmo::GL::ScriptGLState::Buffers);
    return withIntegers(L, tesmo::GL::bindBuffer, kMessage);
}

int bindFramebuffer(lua_State* L)
{
    constexpr const char* kMessage = "#ferror in function 'glBindFramebuffer'.";
    checkIntegers<GLenum, GLuint>(L, kMessage);
    // The binding is saved before it is replaced, which is what lets the engine return to its own
    // framebuffer.
    tesmo::GL::ScriptGLState::willChange(tesmo::GL::ScriptGLState::Framebuffer);
    return withIntegers(L, tesmo::GL::bindFramebuffer, kMessage);
}

int bindTexture(lua_State* L)
{
    return forgettingCachedState(L, glBindTexture, "#ferror in function 'glBindTexture'.");
}

int blendFunc(lua_State* L)
{
    return forgettingCachedState(L, glBlendFunc, "#ferror in function 'glBlendFunc'.");
}

int blendFuncSeparate(lua_State* L)
{
    return forgettingCachedState(L, glBlendFuncSeparate, "#ferror in function 'glBlendFuncSeparate'.");
}

int deleteProgram(lua_State* L)
{
    // Goes through the engine's own function and not straight to GL, so no separate forgetting
    // follows here.
    return withIntegers(L, tesmo::GL::deleteProgram, "#ferror in function 'glDeleteProgram'.");
}

int disable(lua_State* L)
{
    return switching(L, glDisable, "#ferror in function 'glDisable'.");
}

int disableVertexAttribArray(lua_State* L)
{
    return forgettingCachedState(L, glDisableVertexAttribArray, "#ferror in function 'glDisableVertexAttribArray'.");
}

int enable(lua_State* L)
{
    return switching(L, glEnable, "#ferror in function 'glEnable'.");
}

int enableVertexAttribArray(lua_State* L)
{
    return forgettingCachedState(L, glEnableVertexAttribArray, "#ferror in function 'glEnableVertexAttribArray'.");
}

int pixelStorei(lua_State* L)
{
    return withIntegers(L, tesmo::GL::pixelStore, "#ferror in function 'glPixelStorei'.");
}

int useProgram(lua_State* L)
{
    return forgettingCachedState(L, glUseProgram, "#ferror in function 'glUseProgram'.");
}

int enableVertexAttribs(lua_State* L)
{
    // The argument is a bit mask: 5 has bits 0 and 2 set and asks for arrays 0 and 2. The error
    // that the draw calls raise for an array without a buffer points scripts to this function.
    return withIntegers(L, tesmo::GL::enableVertexAttribs, "#ferror in function 'glEnableVertexAttribs'.");
}

} // namespace tesmo::bindings::gl
