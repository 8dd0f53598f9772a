// The hand-written functions of "cc.GLProgram", "cc.GLProgramState", "cc.Texture2D", "cc.DrawNode",
// "cc.MotionStreak" and "cc.LayerColor": uniform arrays and vertex attributes read from tables, uniform and attribute
// descriptions, texture parameters and blend functions given as plain numbers.

#include "core/BlendFunc.h"
#include "core/LayerColor.h"
#include "effects/ParticleBatchNode.h"
#include "effects/ParticleSystem.h"
#include "renderer/DrawNode.h"
#include "renderer/MotionStreak.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "sprites-text-menus/AtlasNode.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteBatchNode.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kProgram = "cc.GLProgram";

// Leaves out position 1, which holds the object or, for a static function, the class table of a
// colon call. Argument n therefore sits at position n + 1.
int argumentCount(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// The values of a uniform array setter: count elements of perElement values from the table
// in position 3. The table must hold them all; missing or non-numeric entries read 0.
template<class Value>
bool readUniformArray(lua_State* L, unsigned int count, size_t perElement, std::vector<Value>* values)
{
    if (!lua_istable(L, 3) || count == 0)
        return false;
    const size_t wanted = static_cast<size_t>(count) * perElement;
    // Dividing back shows whether the product wrapped: with a 32-bit size_t, 0x40000000 elements
    // of 4 values would give 0. The length test comes before the resize, so a huge count allocates
    // nothing, and the int limit is there because the field index below is an int.
    if (wanted / perElement != count || wanted > lua_objlen(L, 3) ||
        wanted > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    values->resize(wanted);
    for (size_t i = 0; i < wanted; ++i)
        (*values)[i] = static_cast<Value>(tolua_tofieldnumber(L, 3, static_cast<int>(i + 1), 0));
    return true;
}

template<class Value, size_t PerElement, void (GLProgram::*Setter)(GLint, const Value*, unsigned int)>
int setUniformArray(lua_State* L)
{
    // Location, count and values are all converted before the setter runs, so a bad argument
    // leaves the program as it was. The script gets no result either way.
    ArgumentHolds holds(L);
    auto* program = holds.hold(selfObject<GLProgram>(L, kProgram));
    int location = 0;
    unsigned int count = 0;
    std::vector<Value> values;
    if (program != nullptr && argumentCount(L) == 3 && luaval_to_int32(L, 2, &location) &&
        luaval_to_uint32(L, 4, &count) && readUniformArray(L, count, PerElement, &values))
        (program->*Setter)(location, values.data(), count);
    return 0;
}

int tolua_tesmo_GLProgram_create(lua_State* L)
{
    // Called with a colon, the class table is at position 1 and the two file names at 2 and 3.
    if (argumentCount(L) != 2)
        return 0;
    std::string vertexFile;
    std::string fragmentFile;
    luaval_to_std_string(L, 2, &vertexFile);
    luaval_to_std_string(L, 3, &fragmentFile);
    auto* program = new GLProgram();
    // Handed to autorelease before it is initialised, so neither the nil path nor the normal one
    // has to release it here.
    program->autorelease();
    // A program that fails to initialise is of no use to the script: nil.
    if (!program->initWithFilenames(vertexFile, fragmentFile))
    {
        lua_pushnil(L);
        return 1;
    }
    object_to_luaval(L, kProgram, program);
    return 1;
}

int tolua_tesmo_GLProgram_getProgram(lua_State* L)
{
    auto* program = selfObject<GLProgram>(L, kProgram);
    if (program == nullptr || argumentCount(L) != 0)
        return 0;
    lua_pushnumber(L, program->getProgram());
    return 1;
}

int tolua_tesmo_GLProgram_setUniformLocationF32(lua_State* L)
{
    auto* program = selfObject<GLProgram>(L, kProgram);
    const int argc = argumentCount(L);
    // The location counts as an argument too, so 2 to 5 arguments mean one to four floats, which
    // also keeps the loop inside f.
    if (program == nullptr || argc < 2 || argc > 5)
        return 0;
    const auto location = static_cast<GLint>(tolua_tonumber(L, 2, 0));
    float f[4] = {};
    // A value that is no number reads as 0 and does not stop the call.
    for (int i = 0; i < argc - 1; ++i)
        f[i] = static_cast<float>(tolua_tonumber(L, 3 + i, 0));
    // With (location, x, y) argc is 3, so two floats go to the 2f form. The default case is four,
    // as the range was checked above.
    switch (argc - 1)
    {
    case 1:
        program->setUniformLocationWith1f(location, f[0]);
        break;
    case 2:
        program->setUniformLocationWith2f(location, f[0], f[1]);
        break;
    case 3:
        program->setUniformLocationWith3f(location, f[0], f[1], f[2]);
        break;
    default:
        program->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
        break;
    }
    return 0;
}

// The named description of the program as a table, or nil for a name it does not know.
template<class Description, Description* (GLProgram::*Find)(const std::string&),
         void (*Push)(lua_State*, const Description&)>
int describe(lua_State* L)
{
    auto* program = selfObject<GLProgram>(L, kProgram);
    // lua_type is strict: a number is refused here, though lua_isstring would take it. Such a call
    // returns no value at all, while an unknown name returns nil.
    if (program == nullptr || argumentCount(L) != 1 || lua_type(L, 2) != LUA_TSTRING)
        return 0;
    std::string name;
    luaval_to_std_string(L, 2, &name);
    if (const Description* found = (program->*Find)(name))
        Push(L, *found);
    else
        lua_pushnil(L);
    // Push has to leave exactly one value, since both branches share this count.
    return 1;
}

// The attribute settings both forms of setVertexAttribPointer begin with, in positions 2 to 6.
struct AttributeLayout
{
    std::string name;
    int size = 0;
    unsigned int type = 0;
    bool normalized = false;
    int stride = 0;
};

bool readAttributeLayout(lua_State* L, AttributeLayout* layout)
{
    // Each field is read even when an earlier one failed, and the results are joined at the end.
    // On false the layout may be partly filled, so the caller must not use it.
    const bool nameRead = luaval_to_std_string(L, 2, &layout->name);
    const bool sizeRead = luaval_to_int32(L, 3, &layout->size);
    const bool typeRead = luaval_to_uint32(L, 4, &layout->type);
    const bool normalizedRead = luaval_to_boolean(L, 5, &layout->normalized);
    const bool strideRead = luaval_to_int32(L, 6, &layout->stride);
    return nameRead && sizeRead && typeRead && normalizedRead && strideRead;
}

bool isArrayBufferBound()
{
    GLint buffer = 0;
    // Asks GL for the current binding, so it needs the GL context to be current on this thread.
    // Name 0 means that no buffer is bound.
    glCalls.getIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    return buffer != 0;
}

// The count values of the table in position 7, which must hold exactly that many.
bool readAttributeValues(lua_State* L, int count, std::vector<GLfloat>* values)
{
    // Checked before the resize, so a wrong count allocates nothing. A table of 6 entries needs a
    // count of 6, and 5 or 7 is refused.
    if (!lua_istable(L, 7) || count <= 0 || lua_objlen(L, 7) != static_cast<size_t>(count))
        return false;
    values->resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        lua_pushnumber(L, i + 1);
        // Unlike the length test above, which looks at the table itself, this read goes through an
        // __index metamethod if the table has one.
        lua_gettable(L, 7);
        (*values)[static_cast<size_t>(i)] = static_cast<GLfloat>(tolua_tonumber(L, -1, 0));
        // Popped on each turn, so the stack does not grow with the count.
        lua_pop(L, 1);
    }
    return true;
}

// setVertexAttribPointer(name, size, type, normalized, stride, offset): an offset into the bound
// array buffer; without one the offset would be read as an address, so the call is refused.
// setVertexAttribPointer(name, size, type, normalized, stride, values, count): client-side values
// that the program state keeps for as long as it may draw with them.
int lua_tesmo_GLProgramState_setVertexAttribPointer(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* state = holds.hold(selfObject<GLProgramState>(L, "cc.GLProgramState"));
    // The number of arguments picks the form: with 6, position 7 is the offset, and with 7 it is
    // the table of values, with their count at position 8.
    const int argc = argumentCount(L);
    AttributeLayout layout;
    if (state == nullptr || (argc != 6 && argc != 7) || !readAttributeLayout(L, &layout))
        return 0;
    const auto type = static_cast<GLenum>(layout.type);
    const auto normalized = static_cast<GLboolean>(layout.normalized ? GL_TRUE : GL_FALSE);
    if (argc == 6)
    {
        int offset = 0;
        if (luaval_to_int32(L, 7, &offset) && offset >= 0 && isArrayBufferBound())
            state->setVertexAttribOffset(layout.name, layout.size, type, normalized, layout.stride, offset);
        return 0;
    }
    int count = 0;
    std::vector<GLfloat> values;
    // The vector is moved into the state, which then owns the values; a pointer to this local one
    // would dangle once the function returns.
    if (luaval_to_int32(L, 8, &count) && readAttributeValues(L, count, &values))
        state->setVertexAttribPointer(layout.name, layout.size, type, normalized, layout.stride,
                                      std::move(values));
    return 0;
}

int tolua_tesmo_Texture2D_setTexParameters(lua_State* L)
{
    auto* texture = selfObject<Texture2D>(L, "cc.Texture2D");
    unsigned int values[4] = {};
    if (texture == nullptr || argumentCount(L) != 4)
        return 0;
    // All four are converted before the texture is touched, so one bad argument changes nothing.
    // They fill TexParams in the order the script gives them.
    for (int i = 0; i < 4; ++i)
        if (!luaval_to_uint32(L, 2 + i, &values[i]))
            return 0;
    texture->setTexParameters(Texture2D::TexParams{values[0], values[1], values[2], values[3]});
    return 0;
}

// setBlendFunc(source, destination) of the classes that blend.
template<class Blending>
int setBlendFunc(lua_State* L, const char* type)
{
    // The template class and the type name have to mean the same class, as the object is used as a
    // Blending on the strength of that name. Both factors must convert before either is applied.
    auto* object = selfObject<Blending>(L, type);
    int source = 0;
    int destination = 0;
    if (object != nullptr && argumentCount(L) == 2 && luaval_to_int32(L, 2, &source) &&
        luaval_to_int32(L, 3, &destination))
        object->setBlendFunc(BlendFunc{static_cast<GLenum>(source), static_cast<GLenum>(destination)});
    return 0;
}

// This function and the similar ones below fix the class and its type name, because guarded takes
// a function whose only parameter is the Lua state.
int tolua_tesmo_LayerColor_setBlendFunc(lua_State* L)
{
    return setBlendFunc<LayerColor>(L, "cc.LayerColor");
}

int tolua_tesmo_AtlasNode_setBlendFunc(lua_State* L)
{
    return setBlendFunc<AtlasNode>(L, "cc.AtlasNode");
}

int tolua_tesmo_Sprite_setBlendFunc(lua_State* L)
{
    return setBlendFunc<Sprite>(L, "cc.Sprite");
}

int tolua_tesmo_SpriteBatchNode_setBlendFunc(lua_State* L)
{
    return setBlendFunc<SpriteBatchNode>(L, "cc.SpriteBatchNode");
}

int tolua_tesmo_ParticleSystem_setBlendFunc(lua_State* L)
{
    return setBlendFunc<ParticleSystem>(L, "cc.ParticleSystem");
}

int tolua_tesmo_ParticleBatchNode_setBlendFunc(lua_State* L)
{
    return setBlendFunc<ParticleBatchNode>(L, "cc.ParticleBatchNode");
}

int tolua_tesmo_DrawNode_setBlendFunc(lua_State* L)
{
    return setBlendFunc<DrawNode>(L, "cc.DrawNode");
}

int tolua_tesmo_MotionStreak_setBlendFunc(lua_State* L)
{
    return setBlendFunc<MotionStreak>(L, "cc.MotionStreak");
}

// drawPolygon(points, count, fill, width, border). A count beyond the table's entries is found
// before anything is allocated, and draws nothing.
int tolua_tesmo_DrawNode_drawPolygon(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* node = holds.hold(selfObject<DrawNode>(L, "cc.DrawNode"));
    unsigned int count = 0;
    if (node == nullptr || argumentCount(L) != 5 || !lua_istable(L, 2) || !luaval_to_uint32(L, 3, &count) ||
        count == 0)
        return 0;
    // The count is later passed on as an int, both as a table index and to the node, so it must
    // fit one.
    if (count > lua_objlen(L, 2) || count > static_cast<unsigned int>(std::numeric_limits<int>::max()))
        return 0;
    std::vector<Vec2> points(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        // A raw read, so no metamethod runs; Lua counts from 1 and the vector from 0.
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        // Remembered before the pop, so the stack is level again on both paths. The converter gets
        // an absolute index, which stays right if it pushes values of its own.
        const bool isTable = lua_istable(L, -1);
        if (isTable)
            luaval_to_vec2(L, lua_gettop(L), &points[i]);
        lua_pop(L, 1);
        if (!isTable)
            return 0;
    }
    Color4F fill;
    Color4F border;
    double width = 0.0;
    // The width sits between the two colours, at position 5. Nothing is drawn unless all three
    // convert.
    if (!luaval_to_color4f(L, 4, &fill) || !luaval_to_color4f(L, 6, &border) || !numberArgument(L, 5, &width))
        return 0;
    node->drawPolygon(points.data(), static_cast<int>(count), fill, static_cast<float>(width), border);
    return 0;
}

// The batch's sprites in atlas order. The batch and the scene graph hold them; the script's
// handles hold no reference of their own.
int tolua_tesmo_SpriteBatchNode_getDescendants(lua_State* L)
{
    auto* batch = selfObject<SpriteBatchNode>(L, "cc.SpriteBatchNode");
    if (batch == nullptr || argumentCount(L) != 0)
        return 0;
    // A local copy, so the loop does not depend on the batch's own list while handles are being
    // made.
    const std::vector<Sprite*> descendants = batch->getDescendants();
    lua_newtable(L);
    int key = 1;
    for (Sprite* sprite : descendants)
    {
        if (sprite == nullptr)
            continue;
        object_to_luaval(L, "cc.Sprite", sprite);
        // The key advances just for sprites that are stored, so the table has no holes: a list of
        // A, null, B gives A at 1 and B at 2, and the script's length operator works on it.
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

int lua_tesmo_Application_isIOS64bit(lua_State* L)
{
    if (argumentCount(L) != 0)
        return 0;
    // This build is no 64-bit iOS build.
    lua_pushboolean(L, 0);
    return 1;
}

} // namespace

// Adds the functions above to their classes, under the names that scripts call. Instance functions
// expect an object at position 1, static ones the class table.
void addRenderingAdditions(lua_State* L)
{
    addInstanceFunctions(L, "cc.LayerColor", {{"setBlendFunc", guarded<tolua_tesmo_LayerColor_setBlendFunc>}});
    addStaticFunctions(L, kProgram, {{"create", guarded<tolua_tesmo_GLProgram_create>}});
    // The number in each setUniformArray is how many values one element takes: 4, 9 and 16 for
    // square matrices, 2 to 4 for integer vectors. It must match the setter beside it, since the
    // vector is sized by it: two 4x4 matrices need 32 numbers, and too small a figure would let
    // the setter read past the end.
    addInstanceFunctions(
        L, kProgram,
        {{"getProgram", guarded<tolua_tesmo_GLProgram_getProgram>},
         {"setUniformLocationF32", guarded<tolua_tesmo_GLProgram_setUniformLocationF32>},
         {"getUniform", guarded<describe<Uniform, &GLProgram::getUniform, uniform_to_luaval>>},
         {"setUniformLocationWithMatrix2fv",
          guarded<setUniformArray<GLfloat, 4, &GLProgram::setUniformLocationWithMatrix2fv>>},
         {"setUniformLocationWithMatrix3fv",
          guarded<setUniformArray<GLfloat, 9, &GLProgram::setUniformLocationWithMatrix3fv>>},
         {"setUniformLocationWithMatrix4fv",
          guarded<setUniformArray<GLfloat, 16, &GLProgram::setUniformLocationWithMatrix4fv>>},
         {"setUniformLocationWith2iv", guarded<setUniformArray<GLint, 2, &GLProgram::setUniformLocationWith2iv>>},
         {"setUniformLocationWith3iv", guarded<setUniformArray<GLint, 3, &GLProgram::setUniformLocationWith3iv>>},
         {"setUniformLocationWith4iv", guarded<setUniformArray<GLint, 4, &GLProgram::setUniformLocationWith4iv>>},
         {"getVertexAttrib", guarded<describe<VertexAttrib, &GLProgram::getVertexAttrib, vertexattrib_to_luaval>>}});
    addInstanceFunctions(L, "cc.GLProgramState",
                         {{"setVertexAttribPointer", guarded<lua_tesmo_GLProgramState_setVertexAttribPointer>}});
    addInstanceFunctions(L, "cc.Texture2D", {{"setTexParameters", guarded<tolua_tesmo_Texture2D_setTexParameters>}});
    addInstanceFunctions(L, "cc.AtlasNode", {{"setBlendFunc", guarded<tolua_tesmo_AtlasNode_setBlendFunc>}});
    addInstanceFunctions(L, "cc.Sprite", {{"setBlendFunc", guarded<tolua_tesmo_Sprite_setBlendFunc>}});
    addInstanceFunctions(L, "cc.SpriteBatchNode",
                         {{"getDescendants", guarded<tolua_tesmo_SpriteBatchNode_getDescendants>},
                          {"setBlendFunc", guarded<tolua_tesmo_SpriteBatchNode_setBlendFunc>}});
    // Static, because the answer depends on the build and needs no application object.
    addStaticFunctions(L, "cc.Application", {{"isIOS64bit", guarded<lua_tesmo_Application_isIOS64bit>}});
    addInstanceFunctions(L, "cc.ParticleSystem", {{"setBlendFunc", guarded<tolua_tesmo_ParticleSystem_setBlendFunc>}});
    addInstanceFunctions(L, "cc.ParticleBatchNode", {{"setBlendFunc", guarded<tolua_tesmo_ParticleBatchNode_setBlendFunc>}});
    addInstanceFunctions(L, "cc.DrawNode",
                         {{"drawPolygon", guarded<tolua_tesmo_DrawNode_drawPolygon>},
                          {"setBlendFunc", guarded<tolua_tesmo_DrawNode_setBlendFunc>}});
    addInstanceFunctions(L, "cc.MotionStreak", {{"setBlendFunc", guarded<tolua_tesmo_MotionStreak_setBlendFunc>}});
}

} // namespace tesmo::bindings
