/*
 * Binds GL nodes and immediate drawing calls to Lua. Arguments are first checked with tolua++
 * predicates, which note a mismatch in a tolua_Error that raise turns into a Lua error; then the
 * values are converted and the engine is called. Functions of the node class find the class or the
 * node at position 1, while the drawing functions have no self and start with their own arguments
 * there. A table that does not convert to a single point or a colour leaves the drawing undone
 * without an error, but a bad counted list is an argument error. The two registration functions at
 * the end make all this visible to scripts.
 */
#include "scripting/lua-bindings/manual/LuaGLNodeBindings.h"

#include "actions/PointArray.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "scripting/lua-bindings/auto/gl/lua_gl_auto.hpp"
#include "scripting/lua-bindings/manual/GLNode.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaToEngineConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <cmath>
#include <lua.hpp>
#include <memory>
#include <tolua++.h>
#include <vector>

namespace
{

using tesmo::GLNode;
using tesmo::bindings::ArgumentHolds;
using tesmo::Vec2;
namespace DrawPrimitives = tesmo::DrawPrimitives;

// One string serves the type checks, the pushing of new nodes and the registration; tolua++
// matches classes by this name, so these uses must stay the same.
constexpr const char* kType = "cc.GLNode";

// tolua_error leaves through Lua's error mechanism, so the return after it just satisfies the
// signature. A message starting with "#f" makes tolua++ add the argument's position, its actual
// type and the expected type from the error record, which therefore has to be filled in
// beforehand.
int raise(lua_State* L, const char* message, tolua_Error* error)
{
    tolua_error(L, message, error);
    return 0;
}

// "unsigned": the fraction dropped, negative numbers and NaN giving 0.
unsigned int unsignedAt(lua_State* L, int index)
{
    // The test is written as !(value > 0) because a comparison with NaN is false, so NaN takes
    // this exit too. For example 2.9 gives 2, and -3 gives 0.
    const double value = std::trunc(lua_tonumber(L, index));
    if (!(value > 0))
        return 0;
    // Converting a double outside the target's range is undefined in C++, so large values stop at
    // the maximum: 5e9 gives 4294967295.
    return value >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(value);
}

// The fallback stands in for an absent or nil argument. Callers check the type beforehand, since
// lua_tonumber gives 0 for a value that is no number.
float floatAt(lua_State* L, int index, float fallback = 0.0f)
{
    return lua_isnoneornil(L, index) ? fallback : static_cast<float>(lua_tonumber(L, index));
}

// On a mismatch tolua++ writes the position and the expected type into the error. Callers chain
// these checks with ||, so evaluation stops at the first failure and the record describes that
// argument. Strings that Lua can convert to numbers pass as well.
bool isNumber(lua_State* L, int index, tolua_Error* error)
{
    return tolua_isnumber(L, index, 0, error) != 0;
}

bool isTable(lua_State* L, int index, tolua_Error* error)
{
    return tolua_istable(L, index, 0, error) != 0;
}

// Accepts a position beyond the last argument, but not an explicit nil: that goes on to
// tolua_isnumber, which refuses it because its default flag is 0.
bool isOptionalNumber(lua_State* L, int index, tolua_Error* error)
{
    return lua_isnone(L, index) || tolua_isnumber(L, index, 0, error) != 0;
}

bool pointAt(lua_State* L, int index, Vec2* point)
{
    return luaval_to_vec2(L, index, point);
}

// The entries 1..count of the list at position 1. A count beyond the table's entries is found
// before anything is allocated; false then (an argument error for the caller).
bool countedPoints(lua_State* L, unsigned int count, std::vector<Vec2>* points)
{
    // The count may be smaller than the list: 2 with five entries reads the first two, while 6
    // with five entries fails here. This also bounds the resize below by the real length of the
    // table, whatever number the script passed.
    if (count > lua_objlen(L, 1))
        return false;
    points->resize(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        // Lua lists start at 1, so entry i + 1 fills element i. The raw read runs no metamethods.
        lua_rawgeti(L, 1, static_cast<int>(i + 1));
        // The entry is addressed by its absolute position, which keeps naming the same value if
        // the conversion pushes others. An entry that is no table is refused before any
        // conversion.
        const bool ok = lua_istable(L, -1) && pointAt(L, lua_gettop(L), &(*points)[i]);
        // Popped before the result is tested, so the stack is level on both ways out.
        lua_pop(L, 1);
        if (!ok)
            return false;
    }
    return true;
}

// --- cc.GLNode

int create(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertable(L, 1, kType, 0, &error) || !tolua_isnoobj(L, 2, &error))
        return raise(L, "#ferror in function 'create'.", &error);
    auto* node = new GLNode();
    // Hands the creating reference to the autorelease pool, so this function keeps no claim on the
    // node after returning it to the script.
    node->autorelease();
    // The object's _ID and the address of its _luaID go along with the pointer, so the bridge can
    // tie the Lua value to this very object.
    toluafix_pushusertype_ccobject(L, static_cast<int>(node->_ID), &node->_luaID, node, kType);
    return 1;
}

int setShaderProgram(lua_State* L)
{
    tolua_Error error;
    // tolua_isusertype lets nil through, so passing this check does not mean there is an object;
    // both pointers are tested separately below.
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !tolua_isusertype(L, 2, "cc.GLProgram", 0, &error) ||
        !tolua_isnoobj(L, 3, &error))
        return raise(L, "#ferror in function 'setShaderProgram'.", &error);
    auto* node = static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr));
    if (node == nullptr)
    {
        // Without a leading '#' the message is raised as it stands and no error record is read, so
        // null will do here.
        tolua_error(L, "invalid 'self' in function 'setShaderProgram'", nullptr);
        return 0;
    }
    auto* program = static_cast<tesmo::GLProgram*>(tolua_tousertype(L, 2, nullptr));
    if (program == nullptr)
    {
        // A node needs a program: nil is refused like any other wrong argument.
        error.index = 2;
        // The checks above succeeded and left nothing usable in the record, so position, array
        // flag and expected type are set by hand before raise reads them.
        error.array = 0;
        error.type = "cc.GLProgram";
        return raise(L, "#ferror in function 'setShaderProgram'.", &error);
    }
    node->setGLProgram(program);
    return 0;
}

int registerScriptDrawHandler(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &error) ||
        !tolua_isnoobj(L, 3, &error))
        return raise(L, "#ferror in function 'registerScriptDrawHandler'.", &error);
    auto* node = static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr));
    if (node == nullptr)
        return 0;
    // The reference to the Lua function is taken after the null test, so that a call without a
    // node does not leave a reference behind that nobody holds.
    const int handler = toluafix_ref_function(L, 2, 0);
    // The handler is filed under the node together with GLNodeDraw; unregisterScriptDrawHandler
    // names the same pair to find it again.
    tesmo::ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<tesmo::Ref*>(node), handler,
                                                             tesmo::ScriptHandlerMgr::HandlerType::GLNodeDraw);
    return 0;
}

int unregisterScriptDrawHandler(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !tolua_isnoobj(L, 2, &error))
        return raise(L, "#ferror in function 'unregisterScriptDrawHandler'.", &error);
    auto* node = static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr));
    if (node != nullptr)
        tesmo::ScriptHandlerMgr::getInstance()->removeObjectHandler(node,
                                                                    tesmo::ScriptHandlerMgr::HandlerType::GLNodeDraw);
    return 0;
}

// Nodes live by reference counting and scripts hold only ids, so no Lua value owns one: a call
// reaching the collector (a script can call it by name) must not delete a node in use.
int collectGLNode(lua_State* /*L*/)
{
    return 0;
}

// --- DrawPrimitives

int drawPoint(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !tolua_isnoobj(L, 2, &error))
        return raise(L, "#ferror in function 'drawPoint'.", &error);
    Vec2 point;
    // A table that cannot be read as a point draws nothing and raises no error.
    if (pointAt(L, 1, &point))
        DrawPrimitives::drawPoint(point);
    return 0;
}

int drawPoints(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isNumber(L, 2, &error) || !tolua_isnoobj(L, 3, &error))
        return raise(L, "#ferror in function 'drawPoints'.", &error);
    const unsigned int count = unsignedAt(L, 2);
    // A count of 0, which also covers negative numbers and NaN, ends the call before the list is
    // looked at, so there is no error even if its entries are no points.
    if (count == 0)
        return 0;
    std::vector<Vec2> points;
    if (!countedPoints(L, count, &points))
    {
        // countedPoints reports just true or false, so the record naming the list at position 1 is
        // made here for raise.
        error.index = 1;
        error.array = 0;
        error.type = "table";
        return raise(L, "#ferror in function 'drawPoints'.", &error);
    }
    DrawPrimitives::drawPoints(points.data(), count);
    return 0;
}

// Shared body for the calls that take two points and nothing else. The engine function is a
// template argument, and the message comes from the caller because it carries the script-side
// name.
template<void (*Draw)(const Vec2&, const Vec2&)>
int drawTwoPoints(lua_State* L, const char* message)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isTable(L, 2, &error) || !tolua_isnoobj(L, 3, &error))
        return raise(L, message, &error);
    Vec2 origin;
    Vec2 destination;
    // The && stops at the first table that is no point, so Draw runs with both points read or not
    // at all.
    if (pointAt(L, 1, &origin) && pointAt(L, 2, &destination))
        Draw(origin, destination);
    return 0;
}

// Has exactly the signature that drawTwoPoints demands of its template argument, whatever
// parameter types drawRect itself declares.
void drawRectBetween(const Vec2& origin, const Vec2& destination)
{
    DrawPrimitives::drawRect(origin, destination);
}

int drawLine(lua_State* L)
{
    return drawTwoPoints<DrawPrimitives::drawLine>(L, "#ferror in function 'drawLine'.");
}

int drawRect(lua_State* L)
{
    return drawTwoPoints<drawRectBetween>(L, "#ferror in function 'drawRect'.");
}

int drawSolidRect(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isTable(L, 2, &error) || !isTable(L, 3, &error) || !tolua_isnoobj(L, 4, &error))
        return raise(L, "#ferror in function 'drawSolidRect'.", &error);
    Vec2 origin;
    Vec2 destination;
    tesmo::Color4F color;
    // All three conversions must succeed; a colour table that cannot be read leaves the rectangle
    // undrawn, just as a bad point does.
    if (pointAt(L, 1, &origin) && pointAt(L, 2, &destination) && luaval_to_color4f(L, 3, &color))
        DrawPrimitives::drawSolidRect(origin, destination, color);
    return 0;
}

int drawPoly(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isNumber(L, 2, &error) || !tolua_isboolean(L, 3, 0, &error) ||
        !tolua_isnoobj(L, 4, &error))
        return raise(L, "#ferror in function 'ccDrawPoly'.", &error);
    // Same order as in drawPoints: a zero count returns quietly, then a count beyond the list or a
    // bad entry raises.
    const unsigned int count = unsignedAt(L, 2);
    if (count == 0)
        return 0;
    std::vector<Vec2> points;
    if (!countedPoints(L, count, &points))
    {
        error.index = 1;
        error.array = 0;
        error.type = "table";
        return raise(L, "#ferror in function 'ccDrawPoly'.", &error);
    }
    DrawPrimitives::drawPoly(points.data(), count, lua_toboolean(L, 3) != 0);
    return 0;
}

int drawSolidPoly(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isNumber(L, 2, &error) || !isTable(L, 3, &error) || !tolua_isnoobj(L, 4, &error))
        return raise(L, "#ferror in function 'drawSolidPoly'.", &error);
    const unsigned int count = unsignedAt(L, 2);
    if (count == 0)
        return 0;
    std::vector<Vec2> points;
    if (!countedPoints(L, count, &points))
    {
        error.index = 1;
        error.array = 0;
        error.type = "table";
        return raise(L, "#ferror in function 'drawSolidPoly'.", &error);
    }
    tesmo::Color4F color;
    // By now the points are known to be good, so a list error is raised even when the colour is
    // unreadable too; an unreadable colour alone draws nothing.
    if (luaval_to_color4f(L, 3, &color))
        DrawPrimitives::drawSolidPoly(points.data(), count, color);
    return 0;
}

// Positions 6 and 7 may be left out and then count as 1. With six arguments, just the seventh
// takes the default.
int drawCircle(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isNumber(L, 2, &error) || !isNumber(L, 3, &error) || !isNumber(L, 4, &error) ||
        !tolua_isboolean(L, 5, 0, &error) || !isOptionalNumber(L, 6, &error) || !isOptionalNumber(L, 7, &error) ||
        !tolua_isnoobj(L, 8, &error))
        return raise(L, "#ferror in function 'drawCircle'.", &error);
    Vec2 center;
    if (pointAt(L, 1, &center))
        DrawPrimitives::drawCircle(center, floatAt(L, 2), floatAt(L, 3), unsignedAt(L, 4), lua_toboolean(L, 5) != 0,
                                   floatAt(L, 6, 1.0f), floatAt(L, 7, 1.0f));
    return 0;
}

// Takes no boolean, unlike drawCircle, so the two optional numbers move up to positions 5 and 6
// and the end of the arguments is checked at 7.
int drawSolidCircle(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isNumber(L, 2, &error) || !isNumber(L, 3, &error) || !isNumber(L, 4, &error) ||
        !isOptionalNumber(L, 5, &error) || !isOptionalNumber(L, 6, &error) || !tolua_isnoobj(L, 7, &error))
        return raise(L, "#ferror in function 'drawSolidCircle'.", &error);
    Vec2 center;
    if (pointAt(L, 1, &center))
        DrawPrimitives::drawSolidCircle(center, floatAt(L, 2), floatAt(L, 3), unsignedAt(L, 4), floatAt(L, 5, 1.0f),
                                        floatAt(L, 6, 1.0f));
    return 0;
}

int drawQuadBezier(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isTable(L, 2, &error) || !isTable(L, 3, &error) || !isNumber(L, 4, &error) ||
        !tolua_isnoobj(L, 5, &error))
        return raise(L, "#ferror in function 'drawQuadBezier'.", &error);
    Vec2 origin;
    Vec2 control;
    Vec2 destination;
    // The number at position 4 goes through unsignedAt, so 10.7 arrives as 10 and -1 as 0.
    if (pointAt(L, 1, &origin) && pointAt(L, 2, &control) && pointAt(L, 3, &destination))
        DrawPrimitives::drawQuadBezier(origin, control, destination, unsignedAt(L, 4));
    return 0;
}

int drawCubicBezier(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isTable(L, 2, &error) || !isTable(L, 3, &error) || !isTable(L, 4, &error) ||
        !isNumber(L, 5, &error) || !tolua_isnoobj(L, 6, &error))
        return raise(L, "#ferror in function 'drawCubicBezier'.", &error);
    Vec2 origin;
    Vec2 control1;
    Vec2 control2;
    Vec2 destination;
    if (pointAt(L, 1, &origin) && pointAt(L, 2, &control1) && pointAt(L, 3, &control2) &&
        pointAt(L, 4, &destination))
        DrawPrimitives::drawCubicBezier(origin, control1, control2, destination, unsignedAt(L, 5));
    return 0;
}

// The point array at position 1 as control points; null (nothing to draw) when an entry is no
// point or there are none.
tesmo::PointArray* controlPoints(lua_State* L)
{
    Vec2* read = nullptr;
    int count = 0;
    if (!luaval_to_array_of_vec2(L, 1, &read, &count))
        return nullptr;
    // Takes ownership of the block the conversion allocated, so it is freed on every return below,
    // including the early ones.
    std::unique_ptr<Vec2[]> points(read);
    if (count <= 0)
        return nullptr;
    tesmo::PointArray* array = tesmo::PointArray::create(count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        array->addControlPoint(points[static_cast<size_t>(i)]);
    return array;
}

int drawCatmullRom(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isNumber(L, 2, &error) || !tolua_isnoobj(L, 3, &error))
        return raise(L, "#ferror in function 'drawCatmullRom'.", &error);
    // There is no count argument here: the number of control points comes from the conversion of
    // the list, and position 2 goes to the engine as a separate number.
    if (tesmo::PointArray* points = controlPoints(L))
        DrawPrimitives::drawCatmullRom(points, unsignedAt(L, 2));
    return 0;
}

int drawCardinalSpline(lua_State* L)
{
    ArgumentHolds holds(L, 1);
    tolua_Error error;
    if (!isTable(L, 1, &error) || !isNumber(L, 2, &error) || !isNumber(L, 3, &error) || !tolua_isnoobj(L, 4, &error))
        return raise(L, "#ferror in function 'drawCardinalSpline'.", &error);
    if (tesmo::PointArray* points = controlPoints(L))
        DrawPrimitives::drawCardinalSpline(points, floatAt(L, 2), unsignedAt(L, 3));
    return 0;
}

// Starts at position 1 since there is no self. A script calling with a colon would pass the module
// table first and fail the first check.
bool fourNumbers(lua_State* L, tolua_Error* error)
{
    return isNumber(L, 1, error) && isNumber(L, 2, error) && isNumber(L, 3, error) && isNumber(L, 4, error) &&
           tolua_isnoobj(L, 5, error);
}

// The low 8 bits of the whole number.
GLubyte byteAt(lua_State* L, int index)
{
    // Infinity and NaN have no low bits and give 0, which also keeps them away from the integer
    // conversion below.
    const double value = std::trunc(lua_tonumber(L, index));
    if (!std::isfinite(value))
        return 0;
    // fmod brings huge values into the range of long long first. As 4294967296 is a multiple of
    // 256, this leaves the low 8 bits as they were: 300 gives 44. The sign survives fmod, and
    // masking the negative integer wraps it: -1 gives 255.
    return static_cast<GLubyte>(static_cast<long long>(std::fmod(value, 4294967296.0)) & 0xFF);
}

int drawColor4B(lua_State* L)
{
    tolua_Error error;
    if (!fourNumbers(L, &error))
        return raise(L, "#ferror in function 'drawColor4B'.", &error);
    DrawPrimitives::setDrawColor4B(byteAt(L, 1), byteAt(L, 2), byteAt(L, 3), byteAt(L, 4));
    return 0;
}

int drawColor4F(lua_State* L)
{
    tolua_Error error;
    if (!fourNumbers(L, &error))
        return raise(L, "#ferror in function 'drawColor4F'.", &error);
    // Unlike the byte variant, the numbers are passed on as floats with no wrapping or clamping
    // here.
    DrawPrimitives::setDrawColor4F(floatAt(L, 1), floatAt(L, 2), floatAt(L, 3), floatAt(L, 4));
    return 0;
}

int setPointSize(lua_State* L)
{
    tolua_Error error;
    if (!isNumber(L, 1, &error) || !tolua_isnoobj(L, 2, &error))
        return raise(L, "#ferror in function 'setPointSize'.", &error);
    DrawPrimitives::setPointSize(floatAt(L, 1));
    return 0;
}

} // namespace

// Each tolua_beginmodule leaves its table on top of the Lua stack, where the following
// declarations go, and tolua_endmodule takes it off again. The pairs must therefore stay balanced,
// or later functions land in the wrong table.
int tolua_opengl_open(lua_State* L)
{
    using tesmo::bindings::guarded;
    tolua_open(L);
    // The type name is registered before the class is declared under it and before create can push
    // an object of it.
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    // Names cc.Node as the base, so scripts reach its functions through a GLNode, and installs the
    // collector that deletes nothing.
    tolua_cclass(L, "GLNode", kType, "cc.Node", collectGLNode);
    tolua_beginmodule(L, "GLNode");
    tolua_function(L, "create", guarded<create>);
    tolua_function(L, "setShaderProgram", guarded<setShaderProgram>);
    // Closes GLNode, so that DrawPrimitives is declared inside cc next to the class and not within
    // it.
    tolua_endmodule(L);
    tolua_module(L, "DrawPrimitives", 0);
    tolua_beginmodule(L, "DrawPrimitives");
    tolua_function(L, "drawPoint", guarded<drawPoint>);
    tolua_function(L, "drawPoints", guarded<drawPoints>);
    tolua_function(L, "drawLine", guarded<drawLine>);
    tolua_function(L, "drawRect", guarded<drawRect>);
    tolua_function(L, "drawSolidRect", guarded<drawSolidRect>);
    tolua_function(L, "drawPoly", guarded<drawPoly>);
    tolua_function(L, "drawSolidPoly", guarded<drawSolidPoly>);
    tolua_function(L, "drawCircle", guarded<drawCircle>);
    tolua_function(L, "drawSolidCircle", guarded<drawSolidCircle>);
    tolua_function(L, "drawQuadBezier", guarded<drawQuadBezier>);
    tolua_function(L, "drawCubicBezier", guarded<drawCubicBezier>);
    tolua_function(L, "drawCatmullRom", guarded<drawCatmullRom>);
    tolua_function(L, "drawCardinalSpline", guarded<drawCardinalSpline>);
    tolua_function(L, "drawColor4B", guarded<drawColor4B>);
    tolua_function(L, "drawColor4F", guarded<drawColor4F>);
    tolua_function(L, "setPointSize", guarded<setPointSize>);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // Runs after cc is closed, while the global table is the open module.
    register_gl_module(L);
    tolua_endmodule(L);
    return 1;
}

int register_glnode_manual(lua_State* L)
{
    // A null state is answered with 0 before anything is touched; after registration the result is
    // 1.
    if (L == nullptr)
        return 0;
    // Both go onto the class named by kType and expect the node at position 1, as a colon call
    // from a script passes it.
    tesmo::bindings::addStaticFunctions(L, kType,
                                        {{"registerScriptDrawHandler", tesmo::bindings::guarded<registerScriptDrawHandler>},
                                         {"unregisterScriptDrawHandler", tesmo::bindings::guarded<unregisterScriptDrawHandler>}});
    return 1;
}
