// The older script interface from Lua: tolua.cast with its class check against a plain push
// of the same object, and "CCArray" filled and read against the children of a node, and nested.

#include "core/Node.h"
#include "core/PoolManager.h"
#include "core/__String.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/Sprite.h"

#include <benchmark/benchmark.h>
#include <tolua++.h>

#include <string>

namespace
{

constexpr int kCastsPerLoop = 1000;
constexpr int kElements = 100000;

// The plain push a cast is measured against: the object at 1 pushed again, unchecked.
int pushObjectAgain(lua_State* L)
{
    object_to_luaval<tesmo::Ref>(L, "cc.Ref", static_cast<tesmo::Ref*>(tolua_tousertype(L, 1, nullptr)));
    return 1;
}

class DeprecatedScriptFixture : public benchmark::Fixture
{
public:
    void SetUp(benchmark::State&) override
    {
        _stack = tesmo::LuaStack::create();
        _stack->retain();
        L = _stack->getLuaState();
        lua_register(L, "pushObjectAgain", pushObjectAgain);
        _sprite = tesmo::Sprite::create();
        _sprite->retain();
        object_to_luaval(L, "cc.Sprite", _sprite);
        lua_setglobal(L, "sprite");
        // A legacy string as an array hands it out: typed "cc.Ref", so only its class says what it is.
        _text = tesmo::__String::create("text");
        _text->retain();
        object_to_luaval<tesmo::Ref>(L, "cc.Ref", _text);
        lua_setglobal(L, "text");
    }

    void TearDown(benchmark::State&) override
    {
        _stack->release();
        _sprite->release();
        _text->release();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Runs the chunk's function once per iteration; items are what one run counts.
    void runLoop(benchmark::State& state, const std::string& chunk, int64_t itemsPerRun)
    {
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        {
            state.SkipWithError(lua_tostring(L, -1));
            return;
        }
        const int run = luaL_ref(L, LUA_REGISTRYINDEX);
        for (auto _ : state)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, run);
            lua_call(L, 0, 0);
            tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        luaL_unref(L, LUA_REGISTRYINDEX, run);
        state.SetItemsProcessed(state.iterations() * itemsPerRun);
    }

    void castLoop(benchmark::State& state, const char* body)
    {
        runLoop(state,
                "local sprite, text, cast, push = sprite, text, tolua.cast, pushObjectAgain "
                "return function() for i = 1, " + std::to_string(kCastsPerLoop) + " do " + body + " end end",
                kCastsPerLoop);
    }

protected:
    tesmo::LuaStack* _stack = nullptr;
    lua_State* L = nullptr;
    tesmo::Sprite* _sprite = nullptr;
    tesmo::__String* _text = nullptr;
};

BENCHMARK_F(DeprecatedScriptFixture, PlainObjectPush)(benchmark::State& state)
{
    castLoop(state, "push(sprite)");
}

BENCHMARK_F(DeprecatedScriptFixture, CastToABaseByLuaType)(benchmark::State& state)
{
    castLoop(state, "cast(sprite, 'cc.Node')");
}

BENCHMARK_F(DeprecatedScriptFixture, CastWithAnOldName)(benchmark::State& state)
{
    castLoop(state, "cast(sprite, 'CCSprite')");
}

BENCHMARK_F(DeprecatedScriptFixture, CastByDynamicClass)(benchmark::State& state)
{
    castLoop(state, "cast(text, 'CCString')");
}

BENCHMARK_F(DeprecatedScriptFixture, CastRefused)(benchmark::State& state)
{
    castLoop(state, "cast(sprite, 'cc.Label')");
}

BENCHMARK_F(DeprecatedScriptFixture, ArrayAddThenObjectAtIndex)(benchmark::State& state)
{
    runLoop(state,
            "local n = " + std::to_string(kElements) +
                " return function() local a = CCArray:createWithCapacity(n) local node = cc.Node:create() "
                "for i = 1, n do a:addObject(node) end for i = 0, n - 1 do local o = a:objectAtIndex(i) end end",
            2 * kElements);
}

// Each array added to a new one that then holds it, as a script nests data: checking each link
// for a loop of holds must not walk what the array added already holds.
BENCHMARK_DEFINE_F(DeprecatedScriptFixture, ArraysNestedFromTheInsideOut)(benchmark::State& state)
{
    const auto depth = state.range(0);
    runLoop(state,
            "local n = " + std::to_string(depth) +
                " return function() local a = CCArray:create() for i = 1, n do local b = CCArray:create() "
                "b:addObject(a) a = b end end",
            depth);
}
BENCHMARK_REGISTER_F(DeprecatedScriptFixture, ArraysNestedFromTheInsideOut)->Arg(2000)->Arg(20000);

BENCHMARK_F(DeprecatedScriptFixture, NodeChildrenOfAsMany)(benchmark::State& state)
{
    tesmo::Node* parent = tesmo::Node::create();
    parent->retain();
    for (int i = 0; i < kElements; ++i)
        parent->addChild(tesmo::Node::create());
    object_to_luaval(L, "cc.Node", parent);
    lua_setglobal(L, "parent");
    runLoop(state, "local parent = parent return function() local c = parent:getChildren() end", kElements);
    lua_pushnil(L);
    lua_setglobal(L, "parent");
    parent->release();
}

} // namespace
