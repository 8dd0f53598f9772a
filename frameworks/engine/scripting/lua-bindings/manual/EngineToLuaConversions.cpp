/*
 * Turns engine values into Lua tables for scripts. Writers of structures open a table with
 * beginTable and set its fields by name, while mat4_to_luaval and ccvector_std_string_to_luaval
 * fill integer keys from 1. The Lua stack is the only state they share: a writer leaves its table
 * on top, which lets fontdefinition_to_luaval use other writers for its nested values.
 */
#include "scripting/lua-bindings/manual/EngineToLuaConversions.h"

#include "renderer/GLProgram.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

using namespace tesmo;
using namespace tesmo::luaconv;

namespace
{

// Pushes the table a writer fills with that many fields; false, pushing nothing, without a state.
bool beginTable(lua_State* L, int fields)
{
    if (L == nullptr)
        return false;
    // The count only presizes the hash part of the table. A wrong number costs time or memory but
    // loses no field, though it is best kept in step with the fields set.
    lua_createtable(L, 0, fields);
    return true;
}

} // namespace

void vec2_to_luaval(lua_State* L, const Vec2& vec2)
{
    if (!beginTable(L, 2))
        return;
    // The field setters work on the table at the top of the stack, so nothing else may be left
    // above it between beginTable and the last field. The other writers here follow the same
    // pattern.
    setNumberField(L, "x", vec2.x);
    setNumberField(L, "y", vec2.y);
}

void vec3_to_luaval(lua_State* L, const Vec3& vec3)
{
    if (!beginTable(L, 3))
        return;
    setNumberField(L, "x", vec3.x);
    setNumberField(L, "y", vec3.y);
    setNumberField(L, "z", vec3.z);
}

void size_to_luaval(lua_State* L, const Size& size)
{
    if (!beginTable(L, 2))
        return;
    setNumberField(L, "width", size.width);
    setNumberField(L, "height", size.height);
}

void rect_to_luaval(lua_State* L, const Rect& rect)
{
    if (!beginTable(L, 4))
        return;
    setNumberField(L, "x", rect.origin.x);
    setNumberField(L, "y", rect.origin.y);
    setNumberField(L, "width", rect.size.width);
    setNumberField(L, "height", rect.size.height);
}

void color3b_to_luaval(lua_State* L, const Color3B& color)
{
    if (!beginTable(L, 3))
        return;
    setNumberField(L, "r", color.r);
    setNumberField(L, "g", color.g);
    setNumberField(L, "b", color.b);
}

void color4b_to_luaval(lua_State* L, const Color4B& color)
{
    if (!beginTable(L, 4))
        return;
    setNumberField(L, "r", color.r);
    setNumberField(L, "g", color.g);
    setNumberField(L, "b", color.b);
    setNumberField(L, "a", color.a);
}

void color4f_to_luaval(lua_State* L, const Color4F& color)
{
    if (!beginTable(L, 4))
        return;
    // The channels go out as stored, with no scaling to or from the values color4b_to_luaval
    // writes, so a script must know which kind of colour it was given.
    setNumberField(L, "r", color.r);
    setNumberField(L, "g", color.g);
    setNumberField(L, "b", color.b);
    setNumberField(L, "a", color.a);
}

void affinetransform_to_luaval(lua_State* L, const AffineTransform& transform)
{
    if (!beginTable(L, 6))
        return;
    setNumberField(L, "a", transform.a);
    setNumberField(L, "b", transform.b);
    setNumberField(L, "c", transform.c);
    setNumberField(L, "d", transform.d);
    setNumberField(L, "tx", transform.tx);
    setNumberField(L, "ty", transform.ty);
}

void blendfunc_to_luaval(lua_State* L, const BlendFunc& func)
{
    if (!beginTable(L, 2))
        return;
    setNumberField(L, "src", func.src);
    setNumberField(L, "dst", func.dst);
}

void mesh_vertex_attrib_to_luaval(lua_State* L, const MeshVertexAttrib& attrib)
{
    if (!beginTable(L, 4))
        return;
    setNumberField(L, "size", attrib.size);
    setNumberField(L, "type", attrib.type);
    setNumberField(L, "vertexAttrib", attrib.vertexAttrib);
    setNumberField(L, "attribSizeBytes", attrib.attribSizeBytes);
}

void mat4_to_luaval(lua_State* L, const Mat4& mat)
{
    if (L == nullptr)
        return;
    // Sixteen array slots and no named fields, since the keys are 1 to 16.
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i)
    {
        lua_pushnumber(L, mat.m[i]);
        // Index i in memory becomes key i + 1, so m[0] is entry 1 and m[15] is entry 16.
        // lua_rawseti pops the number, which puts the table back on top for the next round.
        lua_rawseti(L, -2, i + 1);
    }
}

void uniform_to_luaval(lua_State* L, const Uniform& uniform)
{
    if (!beginTable(L, 4))
        return;
    setNumberField(L, "location", uniform.location);
    setNumberField(L, "size", uniform.size);
    setNumberField(L, "type", uniform.type);
    setStringField(L, "name", uniform.name);
}

void vertexattrib_to_luaval(lua_State* L, const VertexAttrib& attrib)
{
    if (!beginTable(L, 4))
        return;
    setNumberField(L, "index", attrib.index);
    setNumberField(L, "size", attrib.size);
    setNumberField(L, "type", attrib.type);
    setStringField(L, "name", attrib.name);
}

void ttfconfig_to_luaval(lua_State* L, const TTFConfig& config)
{
    if (!beginTable(L, 6))
        return;
    setStringField(L, "fontFilePath", config.fontFilePath);
    setNumberField(L, "fontSize", config.fontSize);
    // Scripts see the enumerator's integer value, so renumbering the enumeration would change what
    // they read.
    setNumberField(L, "glyphs", static_cast<int>(config.glyphs));
    setStringField(L, "customGlyphs", config.customGlyphs);
    setBooleanField(L, "distanceFieldEnabled", config.distanceFieldEnabled);
    setNumberField(L, "outlineSize", config.outlineSize);
}

void fontdefinition_to_luaval(lua_State* L, const FontDefinition& font)
{
    // Thirteen keys at the outer level: shadow and stroke settings are flattened into prefixed
    // keys and get no tables of their own.
    if (!beginTable(L, 13))
        return;
    setStringField(L, "fontName", font._fontName);
    setNumberField(L, "fontSize", font._fontSize);
    setNumberField(L, "fontAlignmentH", static_cast<int>(font._alignment));
    setNumberField(L, "fontAlignmentV", static_cast<int>(font._vertAlignment));
    // The colour's table is pushed above the font's, and setField then stores it under the key.
    // The two calls must stay together, or the next field would go into the nested table. L is not
    // null here, so the inner writer does push its table.
    color3b_to_luaval(L, font._fontFillColor);
    setField(L, "fontFillColor");
    size_to_luaval(L, font._dimensions);
    setField(L, "fontDimensions");
    setBooleanField(L, "shadowEnabled", font._shadow._shadowEnabled);
    // The offset is held as a size, so scripts find it under width and height, not x and y.
    size_to_luaval(L, font._shadow._shadowOffset);
    setField(L, "shadowOffset");
    setNumberField(L, "shadowBlur", font._shadow._shadowBlur);
    setNumberField(L, "shadowOpacity", font._shadow._shadowOpacity);
    setBooleanField(L, "strokeEnabled", font._stroke._strokeEnabled);
    color3b_to_luaval(L, font._stroke._strokeColor);
    setField(L, "strokeColor");
    setNumberField(L, "strokeSize", font._stroke._strokeSize);
}

void ccvector_std_string_to_luaval(lua_State* L, const std::vector<std::string>& strings)
{
    if (L == nullptr)
        return;
    // Made before the loop, so that an empty vector still gives a table and not nil.
    lua_newtable(L);
    int index = 1;
    for (const std::string& text : strings)
    {
        // Pushed with its length, so a string with zero bytes inside arrives whole.
        lua_pushlstring(L, text.data(), text.size());
        lua_rawseti(L, -2, index++);
    }
}
