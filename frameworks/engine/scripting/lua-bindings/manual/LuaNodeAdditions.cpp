// "getPosition", "setContentSize" and "setAnchorPoint" of "cc.Node": a point or a size given as
// two numbers or as one table, and a position returned as two numbers; "create" of
// "cc.LayerMultiplex" from its layers.

#include "core/LayerMultiplex.h"
#include "core/Node.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"

namespace tesmo::bindings
{

namespace
{

constexpr const char* kNode = "cc.Node";

// The arguments that follow self: two numbers, or one table that the reader accepts.
template<class Value, class Reader>
bool readPairOrTable(lua_State* L, Value* value, Reader readTable)
{
    const int argc = lua_gettop(L) - 1;
    if (argc == 1)
        return readTable(L, 2, value);
    if (argc != 2)
        return false;
    double first = 0.0;
    double second = 0.0;
    const bool firstRead = luaval_to_number(L, 2, &first);
    const bool secondRead = luaval_to_number(L, 3, &second);
    if (!firstRead || !secondRead)
        return false;
    *value = Value(static_cast<float>(first), static_cast<float>(second));
    return true;
}

int tolua_tesmo_Node_getPosition(lua_State* L)
{
    auto* node = selfObject<Node>(L, kNode);
    const int argc = lua_gettop(L) - 1;
    // Up to two arguments are accepted and ignored, as the older API took out-parameters.
    if (node == nullptr || argc > 2)
        return 0;
    float x = 0.0f;
    float y = 0.0f;
    node->getPosition(&x, &y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

int tolua_tesmo_Node_setContentSize(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* node = holds.hold(selfObject<Node>(L, kNode));
    Size size;
    if (node != nullptr && readPairOrTable(L, &size, luaval_to_size))
        node->setContentSize(size);
    return 0;
}

int tolua_tesmo_Node_setAnchorPoint(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* node = holds.hold(selfObject<Node>(L, kNode));
    Vec2 point;
    if (node != nullptr && readPairOrTable(L, &point, luaval_to_vec2))
        node->setAnchorPoint(point);
    return 0;
}

// create(layer, ...): other arguments are skipped; no layer, no multiplex.
int tolua_tesmo_LayerMultiplex_create(lua_State* L)
{
    Vector<Layer*> layers;
    if (!luavals_variadic_to_ccvector(L, lua_gettop(L) - 1, &layers) || layers.empty())
        return 0;
    object_to_luaval(L, "cc.LayerMultiplex", LayerMultiplex::createWithArray(layers));
    return 1;
}

} // namespace

void addLayerMultiplexCreator(lua_State* L)
{
    addStaticFunctions(L, "cc.LayerMultiplex", {{"create", guarded<tolua_tesmo_LayerMultiplex_create>}});
}

void addNodeAdditions(lua_State* L)
{
    addInstanceFunctions(L, kNode, {{"getPosition", guarded<tolua_tesmo_Node_getPosition>}});
    addInstanceFunctions(L, kNode,
                         {{"setContentSize", guarded<tolua_tesmo_Node_setContentSize>},
                          {"setAnchorPoint", guarded<tolua_tesmo_Node_setAnchorPoint>}});
}

} // namespace tesmo::bindings
