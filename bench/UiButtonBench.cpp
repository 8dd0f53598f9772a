// Buttons made by scripts: a script builds 200 titled buttons in a layout and one frame is drawn
// (time per build and frame); a tap among the 200 buttons, through the GL view, heard by the
// tapped button's Lua function (time per touch).

#include "BenchDirector.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/ios/GLView.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace tesmo;

// A 40 x 30 button image in the writable folder (images elsewhere are refused), written once.
const std::string& buttonImage()
{
    static const std::string file = []
    {
        const std::filesystem::path folder =
            std::filesystem::path(FileUtils::getInstance()->getWritablePath()) / "tesmo-button-bench";
        std::filesystem::create_directories(folder);
        std::vector<unsigned char> pixels(40 * 30 * 4, 0xC0);
        auto* image = new Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 40, 30, 8, false);
        image->saveToFile((folder / "button.png").string(), false);
        image->release();
        return (folder / "button.png").string();
    }();
    return file;
}

// Defines buildButtons(image): a new running scene with a 640 x 960 layout of 200 titled
// buttons, 10 columns of 20 rows, each counting its clicks in `clicks`.
constexpr const char* kBuildScript = R"(
clicks = 0
local function onTouch(sender, phase)
    if phase == 2 then clicks = clicks + 1 end
end
function buildButtons(image)
    local scene = cc.Scene:create()
    local layout = ccui.Layout:create()
    layout:setContentSize({width = 640, height = 960})
    for i = 0, 199 do
        local button = ccui.Button:create(image)
        button:setTitleText('Button ' .. i)
        button:setTitleFontSize(14)
        button:setPosition({x = 32 + (i % 10) * 64, y = 24 + math.floor(i / 10) * 48})
        button:addTouchEventListener(onTouch)
        layout:addChild(button)
    end
    scene:addChild(layout)
    local director = cc.Director:getInstance()
    if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
end
)";

class ScriptedButtons
{
public:
    explicit ScriptedButtons(benchmark::State& state) : _engine(LuaEngine::getInstance())
    {
        ScriptEngineManager::getInstance()->setScriptEngine(_engine);
        L = _engine->getLuaStack()->getLuaState();
        if (luaL_dostring(L, kBuildScript) != 0)
            state.SkipWithError(lua_tostring(L, -1));
    }
    ~ScriptedButtons()
    {
        Director* director = Director::getInstance();
        director->replaceScene(Scene::create());
        director->mainLoop();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        ScriptEngineManager::getInstance()->removeScriptEngine();
    }
    ScriptedButtons(const ScriptedButtons&) = delete;
    ScriptedButtons& operator=(const ScriptedButtons&) = delete;

    void build()
    {
        lua_getglobal(L, "buildButtons");
        lua_pushstring(L, buttonImage().c_str());
        lua_call(L, 1, 0);
    }

    long clicks()
    {
        lua_getglobal(L, "clicks");
        const long count = static_cast<long>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return count;
    }

private:
    LuaEngine* _engine;
    lua_State* L = nullptr;
};

void BM_ScriptBuilds200TitledButtonsAndDrawsAFrame(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    ScriptedButtons buttons(state);
    Director* director = Director::getInstance();
    for (auto _ : state)
    {
        buttons.build();
        // The first pass switches to the new scene, the second draws it.
        director->mainLoop();
        director->mainLoop();
    }
}
BENCHMARK(BM_ScriptBuilds200TitledButtonsAndDrawsAFrame)->Unit(benchmark::kMillisecond);

void BM_TapAmong200ScriptedButtons(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    ScriptedButtons buttons(state);
    Director* director = Director::getInstance();
    buttons.build();
    director->mainLoop();
    director->mainLoop();
    GLView* view = director->getOpenGLView();
    // Button 155: column 5, row 15 of the grid the script lays out.
    const intptr_t id = 1;
    float x = 32 + 5 * 64;
    float y = view->getFrameSize().height - (24 + 15 * 48);
    for (auto _ : state)
    {
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }
    if (buttons.clicks() != static_cast<long>(state.iterations()))
        state.SkipWithError("a tap missed its button");
}
BENCHMARK(BM_TapAmong200ScriptedButtons)->Unit(benchmark::kMicrosecond);

} // namespace
