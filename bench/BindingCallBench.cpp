// The cost of the generated bindings as scripts call them: node:setPosition(x, y) and
// node:getPosition() through the "cc" module, against bare lua_CFunctions that do the same
// work without looking at their arguments, called the same way (as a method, or through a
// local that holds the function). The bindings' target is at most twice the bare cost.

#include "core/Director.h"
#include "core/Layer.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <benchmark/benchmark.h>
#include <tolua++.h>

#include <string>

namespace
{

constexpr int kCallsPerLoop = 1000;

tesmo::Node* nodeAt(lua_State* L, int index)
{
    return static_cast<tesmo::Node*>(*static_cast<tesmo::Ref**>(lua_touserdata(L, index)));
}

// The limit: no check of the object, the count or the kinds.
int bareSetPosition(lua_State* L)
{
    nodeAt(L, 1)->setPosition(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)));
    return 0;
}

int bareGetPosition(lua_State* L)
{
    float x = 0.0f;
    float y = 0.0f;
    nodeAt(L, 1)->getPosition(&x, &y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

// What a binding costs that checks self with tolua++'s full type test, for comparison.
int toluaCheckedSetPosition(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "cc.Node", 0, &error) || lua_gettop(L) != 3)
        return 0;
    auto* node = static_cast<tesmo::Node*>(static_cast<tesmo::Ref*>(tolua_tousertype(L, 1, nullptr)));
    double x = 0.0;
    double y = 0.0;
    if (node != nullptr && luaval_to_number(L, 2, &x) && luaval_to_number(L, 3, &y))
        node->setPosition(static_cast<float>(x), static_cast<float>(y));
    return 0;
}

class BindingCallFixture : public benchmark::Fixture
{
public:
    void SetUp(benchmark::State&) override
    {
        _stack = tesmo::LuaStack::create();
        _stack->retain();
        L = _stack->getLuaState();
        lua_register(L, "bareSetPosition", bareSetPosition);
        lua_register(L, "bareGetPosition", bareGetPosition);
        lua_register(L, "toluaCheckedSetPosition", toluaCheckedSetPosition);
        // The bare functions also as methods, so that both pay the same method lookup.
        luaL_getmetatable(L, "cc.Node");
        lua_pushstring(L, "bareSetPosition");
        lua_pushcfunction(L, bareSetPosition);
        lua_rawset(L, -3);
        lua_pushstring(L, "bareGetPosition");
        lua_pushcfunction(L, bareGetPosition);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        _node = tesmo::Node::create();
        _node->retain();
        _layer = tesmo::Layer::create();
        _layer->retain();
        object_to_luaval(L, "cc.Node", _node);
        lua_setglobal(L, "node");
        object_to_luaval(L, "cc.Layer", _layer);
        lua_setglobal(L, "layer");
        // A layer made into an object of a script class two levels deep, as a game's class
        // helper does it (the fields and methods of the script classes sit in the handle's
        // peer table), and a node with a field stored on its handle.
        _scriptLayer = tesmo::Layer::create();
        _scriptLayer->retain();
        object_to_luaval(L, "cc.Layer", _scriptLayer);
        lua_setglobal(L, "scriptLayer");
        _peeredNode = tesmo::Node::create();
        _peeredNode->retain();
        object_to_luaval(L, "cc.Node", _peeredNode);
        lua_setglobal(L, "peeredNode");
        if (luaL_dostring(
                L, "local Base = {} Base.__index = Base function Base:hit() end "
                   "local Panel = setmetatable({}, Base) Panel.__index = Panel function Panel:show() end "
                   "tolua.setpeer(scriptLayer, setmetatable({title = 'panel'}, Panel)) "
                   "peeredNode.speed = 3") != 0)
            lua_pop(L, 1);
    }

    void TearDown(benchmark::State&) override
    {
        _stack->release();
        _node->release();
        _layer->release();
        _scriptLayer->release();
        _peeredNode->release();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Runs the body kCallsPerLoop times per iteration, with node, layer and the bare functions
    // in locals as a script would keep them.
    void runLoop(benchmark::State& state, const char* body)
    {
        const std::string chunk =
            "local node, layer, scriptLayer, peeredNode = node, layer, scriptLayer, peeredNode "
            "local bareSetPosition, bareGetPosition = bareSetPosition, bareGetPosition "
            "local toluaCheckedSetPosition = toluaCheckedSetPosition "
            "local setPosition, getPosition = node.setPosition, node.getPosition "
            "return function() for i = 1, " +
            std::to_string(kCallsPerLoop) + " do " + body + " end end";
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        {
            state.SkipWithError(lua_tostring(L, -1));
            return;
        }
        const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
        for (auto _ : state)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
            lua_call(L, 0, 0);
        }
        luaL_unref(L, LUA_REGISTRYINDEX, loop);
        state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    }

protected:
    tesmo::LuaStack* _stack = nullptr;
    lua_State* L = nullptr;
    tesmo::Node* _node = nullptr;
    tesmo::Layer* _layer = nullptr;
    tesmo::Layer* _scriptLayer = nullptr;
    tesmo::Node* _peeredNode = nullptr;
};

BENCHMARK_F(BindingCallFixture, SetPositionMethodCall)(benchmark::State& state)
{
    runLoop(state, "node:setPosition(i, i)");
}

BENCHMARK_F(BindingCallFixture, SetPositionFunctionLookedUpOnce)(benchmark::State& state)
{
    runLoop(state, "setPosition(node, i, i)");
}

BENCHMARK_F(BindingCallFixture, SetPositionOnSubclassMethodCall)(benchmark::State& state)
{
    runLoop(state, "layer:setPosition(i, i)");
}

BENCHMARK_F(BindingCallFixture, SetPositionOnSubclassFunctionLookedUpOnce)(benchmark::State& state)
{
    runLoop(state, "setPosition(layer, i, i)");
}

BENCHMARK_F(BindingCallFixture, SetPositionOnScriptSubclassMethodCall)(benchmark::State& state)
{
    runLoop(state, "scriptLayer:setPosition(i, i)");
}

BENCHMARK_F(BindingCallFixture, SetPositionWithPeerMethodCall)(benchmark::State& state)
{
    runLoop(state, "peeredNode:setPosition(i, i)");
}

BENCHMARK_F(BindingCallFixture, SetPositionToluaChecked)(benchmark::State& state)
{
    runLoop(state, "toluaCheckedSetPosition(node, i, i)");
}

BENCHMARK_F(BindingCallFixture, SetPositionBare)(benchmark::State& state)
{
    runLoop(state, "bareSetPosition(node, i, i)");
}

BENCHMARK_F(BindingCallFixture, SetPositionBareMethodCall)(benchmark::State& state)
{
    runLoop(state, "node:bareSetPosition(i, i)");
}

BENCHMARK_F(BindingCallFixture, GetPositionMethodCall)(benchmark::State& state)
{
    runLoop(state, "local x, y = node:getPosition()");
}

BENCHMARK_F(BindingCallFixture, GetPositionFunctionLookedUpOnce)(benchmark::State& state)
{
    runLoop(state, "local x, y = getPosition(node)");
}

BENCHMARK_F(BindingCallFixture, GetPositionBare)(benchmark::State& state)
{
    runLoop(state, "local x, y = bareGetPosition(node)");
}

BENCHMARK_F(BindingCallFixture, GetPositionBareMethodCall)(benchmark::State& state)
{
    runLoop(state, "local x, y = node:bareGetPosition()");
}

} // namespace
