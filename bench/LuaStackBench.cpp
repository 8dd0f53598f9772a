// What a script engine's start costs before the first script runs: a Lua state with every
// engine module registered and the method lookup installed on every class.

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_LuaStackStart(benchmark::State& state)
{
    for (auto _ : state)
    {
        tesmo::LuaStack* stack = tesmo::LuaStack::create();
        state.counters["lua_heap_kb"] = lua_gc(stack->getLuaState(), LUA_GCCOUNT, 0);
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_LuaStackStart)->Unit(benchmark::kMillisecond);

} // namespace
