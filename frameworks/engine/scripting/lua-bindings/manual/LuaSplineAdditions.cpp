// "create" of "cc.CardinalSplineBy", "cc.CatmullRomBy" and "cc.CatmullRomTo" from a list of
// points: scripts have no point arrays of their own.

#include "actions/CardinalSplineBy.h"
#include "actions/CatmullRomBy.h"
#include "actions/CatmullRomTo.h"
#include "actions/PointArray.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/LuaToEngineConversions.h"

#include <memory>

namespace tesmo::bindings
{

namespace
{

// The points at the index as a new array; null when the list cannot be read or is empty.
PointArray* pointArrayAt(lua_State* L, int index)
{
    Vec2* points = nullptr;
    int count = 0;
    if (!luaval_to_array_of_vec2(L, index, &points, &count))
        return nullptr;
    // Takes ownership before the count is checked, so the array is freed on every return below,
    // including the one for an empty list.
    const std::unique_ptr<Vec2[]> owned(points);
    if (count <= 0)
        return nullptr;
    PointArray* array = PointArray::create(count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        array->addControlPoint(points[i]);
    return array;
}

// (duration, points, tension)
int lua_tesmo_CardinalSplineBy_create(lua_State* L)
{
    // Index 1 holds the class the script called create on, so it is not counted: create(2, points,
    // 0.5) called with a colon leaves 4 values, and 4 - 1 = 3. Any other count returns no results,
    // which the script sees as nil rather than an error.
    if (lua_gettop(L) - 1 != 3)
        return 0;
    double duration = 0.0;
    double tension = 0.0;
    if (!luaval_to_number(L, 2, &duration))
        return 0;
    PointArray* points = pointArrayAt(L, 3);
    // The tension is read only once there are points; failing either way creates no action.
    if (points == nullptr || !luaval_to_number(L, 4, &tension))
        return 0;
    object_to_luaval(L, "cc.CardinalSplineBy",
                     CardinalSplineBy::create(static_cast<float>(duration), points, static_cast<float>(tension)));
    return 1;
}

// (duration, points)
template<class Spline>
int createCatmullRom(lua_State* L, const char* type)
{
    if (lua_gettop(L) - 1 != 2)
        return 0;
    double duration = 0.0;
    if (!luaval_to_number(L, 2, &duration))
        return 0;
    PointArray* points = pointArrayAt(L, 3);
    if (points == nullptr)
        return 0;
    // The type must name the class that Spline stands for, since the result is handed to the
    // script under that name.
    object_to_luaval(L, type, Spline::create(static_cast<float>(duration), points));
    return 1;
}

// A plain function with the signature Lua expects, since the shared template also needs the type
// name; it can then be the template argument of guarded.
int tolua_tesmo_CatmullRomBy_create(lua_State* L)
{
    return createCatmullRom<CatmullRomBy>(L, "cc.CatmullRomBy");
}

int tolua_tesmo_CatmullRomTo_create(lua_State* L)
{
    return createCatmullRom<CatmullRomTo>(L, "cc.CatmullRomTo");
}

} // namespace

void addSplineCreators(lua_State* L)
{
    // Added as static functions, because scripts call create on the class before any instance
    // exists.
    addStaticFunctions(L, "cc.CardinalSplineBy", {{"create", guarded<lua_tesmo_CardinalSplineBy_create>}});
    addStaticFunctions(L, "cc.CatmullRomBy", {{"create", guarded<tolua_tesmo_CatmullRomBy_create>}});
    addStaticFunctions(L, "cc.CatmullRomTo", {{"create", guarded<tolua_tesmo_CatmullRomTo_create>}});
}

} // namespace tesmo::bindings
