// "create" of "cc.Sequence" and "cc.Spawn" from any number of actions or one table of them,
// of "cc.BezierBy" and "cc.BezierTo" from a list of points, and of "cc.CallFunc" from a Lua
// function and an optional extra value.

#include "actions/BezierBy.h"
#include "actions/BezierTo.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "core/Node.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaCallFunc.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaToEngineConversions.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <memory>
#include <typeinfo>

namespace tesmo::bindings
{

namespace
{

// The actions of a variadic creator: one table of them, or the arguments themselves. Only
// actions with a duration count; anything else (nil, numbers, a Speed or Follow) is skipped.
Vector<FiniteTimeAction*> actionArguments(lua_State* L)
{
    Vector<FiniteTimeAction*> actions;
    const int argc = lua_gettop(L) - 1;
    if (argc == 1 && lua_istable(L, 2))
    {
        luaval_to_ccvector(L, 2, &actions);
        return actions;
    }
    for (int position = 2; position <= argc + 1; ++position)
    {
        if (lua_type(L, position) != LUA_TUSERDATA)
            continue;
        if (FiniteTimeAction* action = luaconv::heldElement<FiniteTimeAction>(L, position))
            actions.pushBack(action);
    }
    return actions;
}

template<class Pair>
int createFromActions(lua_State* L, const char* type)
{
    if (lua_gettop(L) - 1 == 0)
        return 0;
    object_to_luaval(L, type, Pair::create(actionArguments(L)));
    return 1;
}

int tolua_tesmo_Sequence_create(lua_State* L)
{
    return createFromActions<Sequence>(L, "cc.Sequence");
}

int tolua_tesmo_Spawn_create(lua_State* L)
{
    return createFromActions<Spawn>(L, "cc.Spawn");
}

// (duration, points): the first two points are the control points, the third the end;
// later points are ignored.
template<class Curve>
int createCurve(lua_State* L, const char* type)
{
    ArgumentHolds holds(L);
    if (lua_gettop(L) - 1 != 2)
        return 0;
    double duration = 0.0;
    Vec2* points = nullptr;
    int count = 0;
    if (!luaval_to_number(L, 2, &duration) || !luaval_to_array_of_vec2(L, 3, &points, &count))
        return 0;
    const std::unique_ptr<Vec2[]> owned(points);
    if (count < 3)
        return 0;
    ccBezierConfig config;
    config.controlPoint_1 = points[0];
    config.controlPoint_2 = points[1];
    config.endPosition = points[2];
    Curve* action = Curve::create(static_cast<float>(duration), config);
    if (action == nullptr)
        return 0;
    object_to_luaval(L, type, action);
    return 1;
}

int tolua_tesmo_BezierBy_create(lua_State* L)
{
    return createCurve<BezierBy>(L, "cc.BezierBy");
}

int tolua_tesmo_BezierTo_create(lua_State* L)
{
    return createCurve<BezierTo>(L, "cc.BezierTo");
}

// A value a script gave a call-function action, held in the Lua registry for as long as the
// action or any copy of it lives.
class HeldValue
{
public:
    HeldValue(lua_State* L, int index) : _state(L)
    {
        lua_pushvalue(L, index);
        _reference = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~HeldValue()
    {
        // A state closed before the last action died has taken the value with it.
        if (lua_State* L = currentState(); L == _state)
            luaL_unref(L, LUA_REGISTRYINDEX, _reference);
    }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;

    // Pushes the value when it is a table and returns true; otherwise pushes nothing.
    bool pushTable(lua_State* L) const
    {
        if (L != _state)
            return false;
        lua_rawgeti(L, LUA_REGISTRYINDEX, _reference);
        if (lua_istable(L, -1))
            return true;
        lua_pop(L, 1);
        return false;
    }

    static lua_State* currentState()
    {
        LuaEngine* engine = LuaEngine::getInstanceIfCreated();
        return engine != nullptr ? engine->getLuaStack()->getLuaState() : nullptr;
    }

private:
    lua_State* _state;
    int _reference = LUA_NOREF;
};

// Calls the handler registered for the running action with its target and, when the extra
// value is a table, that table. The caller's stack is left as it was.
void callActionHandler(const std::shared_ptr<HeldValue>& extra, void* action, Node* target)
{
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(action, ScriptHandlerMgr::HandlerType::CallFunc);
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (handler == 0 || engine == nullptr)
        return;
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    if (target != nullptr)
        stack->pushObject(target, "cc.Node");
    else
        stack->pushNil();
    int arguments = 1;
    if (extra != nullptr && extra->pushTable(L))
        ++arguments;
    stack->executeFunction(handler, arguments, 0, nullptr);
    lua_settop(L, top);
}

// (function [, extra])
int tolua_tesmo_CallFunc_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return 0;
    std::shared_ptr<HeldValue> extra;
    if (argc == 2)
        extra = std::make_shared<HeldValue>(L, 3);
    const int handler = toluafix_ref_function(L, 2, 0);
    LuaCallFunc* action = LuaCallFunc::create([extra](void* self, Node* target)
                                              { callActionHandler(extra, self, target); });
    // Pushed first, so that the object's user data has its own class.
    object_to_luaval(L, "cc.CallFunc", action);
    if (handler != 0)
        ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<Ref*>(action), handler,
                                                          ScriptHandlerMgr::HandlerType::CallFunc);
    return 1;
}

} // namespace

void addActionAdditions(lua_State* L)
{
    // A script's call-function action is a "cc.CallFunc" to scripts, also when it arrives
    // through a method declared to return some other action ("clone", "getInnerAction").
    g_luaType[typeid(LuaCallFunc).name()] = "cc.CallFunc";
    addStaticFunctions(L, "cc.Sequence", {{"create", guarded<tolua_tesmo_Sequence_create>}});
    addStaticFunctions(L, "cc.CallFunc", {{"create", guarded<tolua_tesmo_CallFunc_create>}});
    addStaticFunctions(L, "cc.Spawn", {{"create", guarded<tolua_tesmo_Spawn_create>}});
    addStaticFunctions(L, "cc.BezierBy", {{"create", guarded<tolua_tesmo_BezierBy_create>}});
    addStaticFunctions(L, "cc.BezierTo", {{"create", guarded<tolua_tesmo_BezierTo_create>}});
}

} // namespace tesmo::bindings
