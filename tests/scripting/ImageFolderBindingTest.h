#pragma once

// Fixture of the binding tests whose scripts load images: a drawing view with the Lua engine
// installed and a folder of the test's own, a search path, that the test writes its images into,
// so scripts name them bare.

#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace tesmo::test
{

class ImageFolderBindingTest : public HeadlessView
{
protected:
    // The folder is named folderPrefix + the test's name; flat views draw with the 2D projection.
    ImageFolderBindingTest(std::string folderPrefix, bool flat)
        : folderPrefix(std::move(folderPrefix)), flat(flat)
    {
    }

    void SetUp() override
    {
        HeadlessView::SetUp();
        if (flat)
            director->setProjection(Director::Projection::_2D);
        folder = std::filesystem::path(::testing::TempDir()) /
                 (folderPrefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        FileUtils::getInstance()->addSearchPath(folder.string());
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }

    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        HeadlessView::TearDown();
        std::filesystem::remove_all(folder);
    }

    // An opaque white PNG, found by its bare name.
    void writeWhitePng(const std::string& name, int width, int height)
    {
        const Bytes png = rgbaPng(Bytes(static_cast<size_t>(width * height * 4), 0xFF), width, height);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    void run(const std::string& code) { runLua(L, code.c_str()); }

    std::string folderPrefix;
    bool flat;
    std::filesystem::path folder;
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

} // namespace tesmo::test
