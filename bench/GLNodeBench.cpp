// A frame of a scene with a GL node whose draw handler makes no GL call, beside the same scene
// without the node: the handler's run is a script call and nothing more (no depth clear, no state
// set again the next frame). And the sweep that finds the capabilities the context accepts.

#include "BenchDirector.h"

#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/ScriptEngineManager.h"
#include "renderer/ScriptGLState.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/Sprite.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace tesmo;

// 100 sprites over the window, and, when asked, a GL node drawn among them whose handler counts.
constexpr const char* kSceneScript = R"(
function buildScene(withNode)
    local scene = cc.Scene:create()
    for i = 0, 99 do
        local sprite = cc.Sprite:createWithTexture(benchTexture)
        sprite:setScale(4)
        sprite:setPosition({x = 32 + (i % 10) * 64, y = 48 + math.floor(i / 10) * 96})
        scene:addChild(sprite, i % 2)
    end
    handlerRuns = 0
    if withNode then
        local node = cc.GLNode:create()
        node:registerScriptDrawHandler(function() handlerRuns = handlerRuns + 1 end)
        scene:addChild(node, 0)
    end
    local director = cc.Director:getInstance()
    if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
end
)";

// range(0): 1 with the GL node, 0 without.
void BM_FrameWithEmptyGLNodeHandler(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool withNode = state.range(0) != 0;
    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    const std::vector<unsigned char> white(16 * 16 * 4, 0xFF);
    auto* texture = new Texture2D();
    texture->initWithData(white.data(), static_cast<ssize_t>(white.size()), Texture2D::PixelFormat::RGBA8888, 16, 16,
                          Size(16, 16));
    engine->getLuaStack()->pushObject(texture, "cc.Texture2D");
    lua_setglobal(L, "benchTexture");
    if (luaL_dostring(L, kSceneScript) != 0)
    {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    lua_getglobal(L, "buildScene");
    lua_pushboolean(L, withNode ? 1 : 0);
    lua_call(L, 1, 0);
    Director* director = Director::getInstance();
    director->mainLoop();
    director->mainLoop();
    for (auto _ : state)
        director->mainLoop();
    lua_getglobal(L, "handlerRuns");
    if (withNode && lua_tointeger(L, -1) < static_cast<lua_Integer>(state.iterations()))
        state.SkipWithError("the handler did not run every frame");
    lua_pop(L, 1);
    director->replaceScene(Scene::create());
    director->mainLoop();
    director->mainLoop();
    lua_pushnil(L);
    lua_setglobal(L, "benchTexture");
    texture->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    ScriptEngineManager::getInstance()->removeScriptEngine();
}
BENCHMARK(BM_FrameWithEmptyGLNodeHandler)->Arg(0)->Arg(1)->ArgName("gl_node")->Unit(benchmark::kMicrosecond);

// glIsEnabled over every enum below 2^16, each followed by glGetError: what a process pays once.
void BM_CapabilitySweep(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    size_t found = 0;
    for (auto _ : state)
        found = GL::ScriptGLState::askCapabilities().size();
    state.counters["capabilities"] = static_cast<double>(found);
}
BENCHMARK(BM_CapabilitySweep)->Unit(benchmark::kMillisecond);

} // namespace
