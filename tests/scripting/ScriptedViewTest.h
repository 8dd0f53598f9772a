#pragma once

#include "core/Scene.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/HeadlessView.h"
#include "support/ScopedEnvironment.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace tesmo::test
{

// A drawing Director with the Lua engine installed, its writable and cache folders in a
// folder of the test's own, and a scene running once the prelude has run.
class ScriptedViewTest : public HeadlessView
{
protected:
    explicit ScriptedViewTest(std::string folderName, std::string prelude)
        : folderName(std::move(folderName)), prelude(std::move(prelude))
    {
    }

    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / (folderName + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        environment.set("XDG_DATA_HOME", (root / "data").string());
        environment.set("XDG_CACHE_HOME", (root / "cache").string());
        FileUtils::destroyInstance();
        HeadlessView::SetUp();
        useSteppedClock(16667);
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        run(prelude);
        pass();
    }

    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        HeadlessView::TearDown();
        FileUtils::destroyInstance();
        std::filesystem::remove_all(root);
    }

    // The scene the script holds in its global "scene", as the preludes name the one they run.
    Scene* scene()
    {
        lua_getglobal(L, "scene");
        auto* held = static_cast<Scene*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return held;
    }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    void run(const std::string& code) { runLua(L, code.c_str()); }

    std::string folderName;
    std::string prelude;
    ScopedEnvironment environment;
    std::filesystem::path root;
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

} // namespace tesmo::test
