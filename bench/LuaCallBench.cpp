// The cost of calling engine methods from Lua: a bound method is found through the class
// tables and checks its object and arguments, against a bare lua_CFunction doing the same work.

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "core/Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaMethodLookup.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <typeinfo>

namespace
{

constexpr int kCallsPerLoop = 1000;
constexpr char kCounter[] = "bench.Counter";
constexpr char kToluaCounter[] = "bench.ToluaCounter";

class Counter : public tesmo::Ref
{
public:
    void add(int amount) { _total += amount; }
    long total() const { return _total; }

private:
    long _total = 0;
};

// Most calls reach a method of a base class ("sprite:setPosition").
class DerivedCounter : public Counter
{
};

// A binding as the generator writes them: check the object against its class, count and
// convert the arguments, refuse a destroyed object, all inside the exception boundary.
int boundAdd(lua_State* L)
{
    try
    {
        auto* self = tesmo::bindings::selfObject<Counter>(L, "bench.Counter");
        if (self == nullptr)
            return 0;
        int amount = 0;
        if (lua_gettop(L) - 1 == 1 && tesmo::bindings::intArgument(L, 2, &amount))
            self->add(amount);
        return 0;
    }
    catch (const std::exception& error)
    {
        tesmo::bindings::keepNativeErrorText(error);
    }
    return tesmo::bindings::raiseNativeError(L, "bench.Counter:add");
}

// The same with tolua++'s own checks of every argument, for comparison.
template<const char* Type>
int toluaCheckedAdd(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, Type, 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_isnoobj(L, 3, &error))
    {
        tolua_error(L, "#ferror in function 'add'.", &error);
        return 0;
    }
    auto* self = static_cast<Counter*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr)
        return 0;
    self->add(static_cast<int>(tolua_tonumber(L, 2, 0)));
    return 0;
}

// Returns the object itself through the object bridge, as every object result does.
int boundSelf(lua_State* L)
{
    try
    {
        auto* self = tesmo::bindings::selfObject<Counter>(L, "bench.Counter");
        if (self == nullptr)
            return 0;
        toluafix_pushusertype_ccobject(L, static_cast<int>(self->_ID), &self->_luaID, self, "bench.Counter");
        return 1;
    }
    catch (const std::exception& error)
    {
        tesmo::bindings::keepNativeErrorText(error);
    }
    return tesmo::bindings::raiseNativeError(L, "bench.Counter:self");
}

// The same work with no checks.
int bareAdd(lua_State* L)
{
    auto* self = *static_cast<Counter**>(lua_touserdata(L, 1));
    self->add(static_cast<int>(lua_tonumber(L, 2)));
    return 0;
}

// Our object bridge alone: no type check, no method lookup.
int bridgeSelf(lua_State* L)
{
    auto* self = *static_cast<Counter**>(lua_touserdata(L, 1));
    toluafix_pushusertype_ccobject(L, static_cast<int>(self->_ID), &self->_luaID, self, "bench.Counter");
    return 1;
}

int bareSelf(lua_State* L)
{
    lua_pushvalue(L, 1);
    return 1;
}

class LuaCallFixture : public benchmark::Fixture
{
public:
    void SetUp(benchmark::State&) override
    {
        _stack = tesmo::LuaStack::create();
        _stack->retain();
        L = _stack->getLuaState();
        tolua_usertype(L, "bench.Counter");
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "bench", 0);
        tolua_beginmodule(L, "bench");
        tolua_cclass(L, "Counter", "bench.Counter", "", nullptr);
        tolua_beginmodule(L, "Counter");
        tesmo::bindings::beginInstanceFunctions(L);
        tesmo::bindings::instanceFunction(L, "add", boundAdd);
        tesmo::bindings::instanceFunction(L, "self", boundSelf);
        tesmo::bindings::endInstanceFunctions(L);
        tolua_endmodule(L);
        tolua_usertype(L, "bench.DerivedCounter");
        tolua_cclass(L, "DerivedCounter", "bench.DerivedCounter", "bench.Counter", nullptr);
        tolua_endmodule(L);
        tolua_endmodule(L);
        // As the stack does for the classes it registers.
        tesmo::bindings::installMethodLookup(L);
        // The same class left to tolua++'s own lookup, for comparison.
        tolua_usertype(L, "bench.ToluaCounter");
        tolua_beginmodule(L, nullptr);
        tolua_beginmodule(L, "bench");
        tolua_cclass(L, "ToluaCounter", "bench.ToluaCounter", "", nullptr);
        tolua_beginmodule(L, "ToluaCounter");
        tolua_function(L, "add", toluaCheckedAdd<kToluaCounter>);
        tolua_endmodule(L);
        tolua_endmodule(L);
        tolua_endmodule(L);
        lua_register(L, "bareAdd", bareAdd);
        lua_register(L, "toluaCheckedAdd", toluaCheckedAdd<kCounter>);
        lua_register(L, "bareSelf", bareSelf);
        lua_register(L, "bridgeSelf", bridgeSelf);
        g_luaType[typeid(Counter).name()] = "bench.Counter";
        _counter = new Counter();
        _stack->pushObject(_counter, "bench.Counter");
        lua_setglobal(L, "counter");
        g_luaType[typeid(DerivedCounter).name()] = "bench.DerivedCounter";
        _derivedCounter = new DerivedCounter();
        _stack->pushObject(_derivedCounter, "bench.DerivedCounter");
        lua_setglobal(L, "derivedCounter");
        _toluaCounter = new Counter();
        tolua_pushusertype(L, _toluaCounter, "bench.ToluaCounter");
        lua_setglobal(L, "toluaCounter");
    }

    void TearDown(benchmark::State&) override
    {
        _stack->release();
        _counter->release();
        _toluaCounter->release();
        _derivedCounter->release();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Interpreted: as on a device where the JIT is not allowed.
    void runLoop(benchmark::State& state, const char* body, bool interpreted = false)
    {
        const std::string chunk =
            "local counter, derivedCounter = counter, derivedCounter local bareAdd, bareSelf, bridgeSelf = bareAdd, bareSelf, bridgeSelf "
            "local toluaCheckedAdd, toluaCounter = toluaCheckedAdd, toluaCounter "
            "local add = counter.add "
            "local loop = function() for i = 1, " +
            std::to_string(kCallsPerLoop) + " do " + body + " end end " +
            (interpreted ? "jit.off() jit.flush() " : "") + "return loop";
        luaL_loadstring(L, chunk.c_str());
        lua_call(L, 0, 1);
        const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
        for (auto _ : state)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
            lua_call(L, 0, 0);
        }
        luaL_unref(L, LUA_REGISTRYINDEX, loop);
        benchmark::DoNotOptimize(_counter->total());
        state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    }

protected:
    tesmo::LuaStack* _stack = nullptr;
    lua_State* L = nullptr;
    Counter* _counter = nullptr;
    Counter* _toluaCounter = nullptr;
    DerivedCounter* _derivedCounter = nullptr;
};

BENCHMARK_F(LuaCallFixture, BoundMethod)(benchmark::State& state)
{
    runLoop(state, "counter:add(1)");
}

BENCHMARK_F(LuaCallFixture, BoundBaseClassMethod)(benchmark::State& state)
{
    runLoop(state, "derivedCounter:add(1)");
}

BENCHMARK_F(LuaCallFixture, BoundMethodLookedUpOnce)(benchmark::State& state)
{
    runLoop(state, "add(counter, 1)");
}

BENCHMARK_F(LuaCallFixture, ToluaCheckedLookedUpOnce)(benchmark::State& state)
{
    runLoop(state, "toluaCheckedAdd(counter, 1)");
}

BENCHMARK_F(LuaCallFixture, MethodLookupOnly)(benchmark::State& state)
{
    runLoop(state, "local f = counter.add");
}

// tolua++'s own lookup and checks, as every binding had them once.
BENCHMARK_F(LuaCallFixture, ToluaCheckedMethod)(benchmark::State& state)
{
    runLoop(state, "toluaCounter:add(1)");
}

BENCHMARK_F(LuaCallFixture, ToluaMethodLookupOnly)(benchmark::State& state)
{
    runLoop(state, "local f = toluaCounter.add");
}

BENCHMARK_F(LuaCallFixture, BareFunction)(benchmark::State& state)
{
    runLoop(state, "bareAdd(counter, 1)");
}

// The other way: the engine calling a script handler, as every event does, through the nesting
// and stack checks of each call into scripts.
BENCHMARK_F(LuaCallFixture, HandlerCall)(benchmark::State& state)
{
    luaL_loadstring(L, "local n = 0 return function() n = n + 1 end");
    lua_call(L, 0, 1);
    const int handler = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_pop(L, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(_stack->executeFunctionByHandler(handler, 0));
    toluafix_remove_function_by_refid(L, handler);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_F(LuaCallFixture, BoundObjectResult)(benchmark::State& state)
{
    runLoop(state, "counter:self()");
}

BENCHMARK_F(LuaCallFixture, ObjectBridgeOnly)(benchmark::State& state)
{
    runLoop(state, "bridgeSelf(counter)");
}

BENCHMARK_F(LuaCallFixture, BareObjectResult)(benchmark::State& state)
{
    runLoop(state, "bareSelf(counter)");
}

BENCHMARK_F(LuaCallFixture, BoundMethodInterpreted)(benchmark::State& state)
{
    runLoop(state, "counter:add(1)", true);
}

BENCHMARK_F(LuaCallFixture, ToluaCheckedMethodInterpreted)(benchmark::State& state)
{
    runLoop(state, "toluaCounter:add(1)", true);
}

BENCHMARK_F(LuaCallFixture, BareFunctionInterpreted)(benchmark::State& state)
{
    runLoop(state, "bareAdd(counter, 1)", true);
}

} // namespace
