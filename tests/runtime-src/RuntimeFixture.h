#pragma once

// A resource root and writable folders of the test's own with a "src/main.lua" it writes, a fresh FileUtils
// reading from it, and a Director that is ended after every test.

#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/ios/CCDirectorCaller.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tesmo::test
{

class RuntimeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Tests run side by side: each gets its own resource root and writable folders.
        base = std::filesystem::temp_directory_path() /
               ("tesmo-runtime-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                std::to_string(getpid()));
        root = base / "res";
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(root / "src");
        environment.set("TESMO_RESOURCE_ROOT", root.string())
            .set("TESMO_WINDOW", "0")
            .set("XDG_DATA_HOME", (base / "data").string())
            .set("XDG_CACHE_HOME", (base / "cache").string());
        FileUtils::destroyInstance();
        forgetModule("src/main.lua");
    }

    void TearDown() override
    {
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
        CCDirectorCaller::destroy();
        FileUtils::destroyInstance();
        std::filesystem::remove_all(base);
    }

    void writeScript(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    }

    // require keeps what a module returned; a test's own main.lua must run again.
    static void forgetModule(const std::string& name)
    {
        if (LuaEngine* engine = LuaEngine::getInstanceIfCreated())
            engine->executeString(("package.loaded[\"" + name + "\"] = nil").c_str());
    }

    // The value of a global number of the Lua state, or -1.
    static double luaNumber(const char* name)
    {
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_getglobal(L, name);
        const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1.0;
        lua_pop(L, 1);
        return value;
    }

    std::filesystem::path base;
    std::filesystem::path root;
    ScopedEnvironment environment;
};

} // namespace tesmo::test
