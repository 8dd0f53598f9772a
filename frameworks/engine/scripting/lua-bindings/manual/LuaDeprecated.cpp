#include "scripting/lua-bindings/manual/LuaDeprecated.h"

#include "core/LegacyMatrixFunctions.h"
#include "core/math/Mat4.h"
#include "scripting/lua-bindings/auto/deprecated/lua_tesmo_deprecated_auto.hpp"
#include "scripting/lua-bindings/manual/EngineToLuaConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaDeprecatedSupport.h"

#include <algorithm>
#include <tolua++.h>

namespace tesmo::bindings::deprecated
{
namespace
{

// "new", "new_local" and the class table's call of a value class: no argument gives a zero
// value, all coordinates as numbers give that value; the result is a plain table.
template<const char* type, int coordinates, void (*push)(lua_State*, const lua_Number*)>
int newValue(lua_State* L)
{
    ToluaArguments full(L, "new");
    full.classTable(type);
    for (int i = 0; i < coordinates; ++i)
        full.number();
    lua_Number values[4] = {};
    if (full.matched())
    {
        for (int i = 0; i < coordinates; ++i)
            values[i] = lua_tonumber(L, 2 + i);
    }
    else
    {
        // Neither form: the error of the full form, which names the argument that failed.
        ToluaArguments empty(L, "new");
        if (!empty.classTable(type).matched())
            full.require();
    }
    push(L, values);
    return 1;
}

void pushPoint(lua_State* L, const lua_Number* v)
{
    vec2_to_luaval(L, Vec2(static_cast<float>(v[0]), static_cast<float>(v[1])));
}

void pushSize(lua_State* L, const lua_Number* v)
{
    size_to_luaval(L, Size(static_cast<float>(v[0]), static_cast<float>(v[1])));
}

void pushRect(lua_State* L, const lua_Number* v)
{
    rect_to_luaval(L, Rect(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                           static_cast<float>(v[3])));
}

constexpr char kPoint[] = "CCPoint";
constexpr char kRect[] = "CCRect";
constexpr char kSize[] = "CCSize";

// No "CCPoint" user datum is ever made (the value classes give tables, and a cast never gives
// that type), and the collector is reachable from scripts, which may hand it anything: it
// frees nothing.
int collectPoint(lua_State*)
{
    return 0;
}

template<const char* type, lua_CFunction make>
void registerValueClass(lua_State* L, lua_CFunction collector)
{
    tolua_cclass(L, type, type, "", collector);
    tolua_beginmodule(L, type);
    tolua_function(L, "new", guarded<make>);
    tolua_function(L, "new_local", guarded<make>);
    tolua_function(L, ".call", guarded<make>);
    tolua_endmodule(L);
}

int pushMatrix(lua_State* L)
{
    ToluaArguments(L, "kmGLPushMatrix").require();
    kmGLPushMatrix();
    return 0;
}

int popMatrix(lua_State* L)
{
    ToluaArguments(L, "kmGLPopMatrix").require();
    kmGLPopMatrix();
    return 0;
}

int translate(lua_State* L)
{
    ToluaArguments(L, "kmGLTranslatef").number().number().number().require();
    kmGLTranslatef(static_cast<float>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)),
                   static_cast<float>(lua_tonumber(L, 3)));
    return 0;
}

// Entries after the 16th have no place in the matrix and are not read. An entry is tested as
// tolua++ tests a number argument, so numeric strings pass.
int loadMatrix(lua_State* L)
{
    ToluaArguments(L, "kmGLLoadMatrix").table().require();
    Mat4 matrix;
    const size_t entries = std::min<size_t>(lua_objlen(L, 1), 16);
    for (size_t k = 0; k < entries; ++k)
    {
        lua_rawgeti(L, 1, static_cast<int>(k + 1));
        const bool isNumber = lua_isnumber(L, -1) != 0;
        const lua_Number value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        if (!isNumber)
        {
            tolua_Error error{1, 0, "table of numbers"};
            return raiseArgumentError(L, "kmGLLoadMatrix", &error);
        }
        matrix.m[k] = static_cast<float>(value);
    }
    kmGLLoadMatrix(&matrix);
    return 0;
}

} // namespace

void registerValueClasses(lua_State* L)
{
    registerValueClass<kPoint, newValue<kPoint, 2, pushPoint>>(L, collectPoint);
    registerValueClass<kRect, newValue<kRect, 4, pushRect>>(L, nullptr);
    registerValueClass<kSize, newValue<kSize, 2, pushSize>>(L, nullptr);
}

void registerMatrixFunctions(lua_State* L)
{
    tolua_function(L, "kmGLPushMatrix", guarded<pushMatrix>);
    tolua_function(L, "kmGLTranslatef", guarded<translate>);
    tolua_function(L, "kmGLPopMatrix", guarded<popMatrix>);
    tolua_function(L, "kmGLLoadMatrix", guarded<loadMatrix>);
}

} // namespace tesmo::bindings::deprecated

int register_all_tesmo_deprecated(lua_State* L)
{
    using namespace tesmo::bindings::deprecated;
    tolua_open(L);
    for (const char* type : {"CCPoint", "CCRect", "CCSize", "CCArray", "CCString"})
        tolua_usertype(L, type);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    registerValueClasses(L);
    registerLegacyArray(L);
    registerLegacyString(L);
    // "cc.LabelBMFont" and "cc.LabelTTF", into module "cc".
    register_all_tesmo_deprecated_labels(L);
    registerMatrixFunctions(L);
    tolua_endmodule(L);
    return 0;
}
