#pragma once

// Fixture of the tests of the generated bindings and their hand-written additions: a fresh
// Director with a steady clock and a Lua engine whose state has module "cc" registered, as the
// application prepares it.

#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileFixtures.h"
#include "platform/FileUtils.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{

class BindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileUtils::destroyInstance();
        director = Director::getInstance();
        director->setClock(
            [this](timeval* now)
            {
                now->tv_sec = static_cast<time_t>(_microseconds / 1000000);
                now->tv_usec = static_cast<suseconds_t>(_microseconds % 1000000);
                _microseconds += 16667;
                return true;
            });
        _engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(_engine);
        L = _engine->getLuaStack()->getLuaState();
    }

    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        Director* current = Director::getInstance();
        current->end();
        current->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FileUtils::destroyInstance();
    }

    // The chunk's first result as text, or "error: <message>".
    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    void run(const std::string& code) { runLua(L, code.c_str()); }

    // Drains the autorelease pool, as the end of a frame does.
    static void endFrame() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    Director* director = nullptr;
    lua_State* L = nullptr;
    testing::TempFolder _root;
    testing::ScopedEnvironment _rootSetting{"TESMO_RESOURCE_ROOT", _root.path().c_str()};

private:
    LuaEngine* _engine = nullptr;
    long long _microseconds = 1000000;
};

} // namespace tesmo::test
