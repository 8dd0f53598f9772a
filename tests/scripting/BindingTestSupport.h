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

#include <algorithm>
#include <string>
#include <vector>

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

    // The functions stored in the class table itself, not inherited and not tolua++'s events, sorted.
    std::vector<std::string> ownFunctions(const char* className, const std::string& module = "cc")
    {
        const std::string list =
            eval("local t = {} for k, v in pairs(" + module + "." + className +
                 ") do if type(v) == 'function' and k:sub(1, 2) ~= '__' then t[#t + 1] = k end end "
                 "table.sort(t) return table.concat(t, ' ')");
        std::vector<std::string> names;
        size_t start = 0;
        while (start < list.size())
        {
            const size_t end = std::min(list.find(' ', start), list.size());
            names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }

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
