// Scripts drive the drawing nodes: render textures saved and read back, polygons from tables,
// progress timers and motion streaks.

#include "core/Scene.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "renderer/DrawNode.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/HeadlessView.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

class DrawingNodeBindingsTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("tesmo-drawing-nodes-" + std::to_string(::getpid()));
        fs::remove_all(root);
        environment.set("XDG_DATA_HOME", (root / "data").string());
        environment.set("XDG_CACHE_HOME", (root / "cache").string());
        FileUtils::destroyInstance();
        HeadlessView::SetUp();
        useSteppedClock(16667);
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)");
        pass();
    }

    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        HeadlessView::TearDown();
        FileUtils::destroyInstance();
        fs::remove_all(root);
    }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    void run(const std::string& code) { runLua(L, code.c_str()); }

    ScopedEnvironment environment;
    fs::path root;
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(DrawingNodeBindingsTest, RenderTextureSavesByFormatOrFlagAndHandsOutImages)
{
    run("rt = cc.RenderTexture:create(8, 4) scene:addChild(rt) rt:clear(1, 0, 0, 1)");
    EXPECT_EQ("true true false", eval("return tostring(rt:saveToFile('format.png', 1)) .. ' ' .. "
                                      "tostring(rt:saveToFile('flag.png', true)) .. ' ' .. "
                                      "tostring(rt:saveToFile('../out.png'))"));
    EXPECT_EQ("8 4", eval("local image = rt:newImage() local size = image:getWidth() .. ' ' .. image:getHeight() "
                          "image:release() return size"));
    run("rt:removeFromParent()");
    pass();
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    EXPECT_TRUE(fs::exists(writable + "format.png"));
    EXPECT_TRUE(fs::exists(writable + "flag.png"));

    // Unpaired end is ignored; an uninitialised target does nothing.
    EXPECT_EQ("nil false", eval("local rt = cc.RenderTexture:create(2, 2) rt:endToLua() local blank = cc.RenderTexture:new() blank:begin() blank:endToLua() "
                                "return tostring(blank:newImage()) .. ' ' .. tostring(blank:saveToFile('x.png'))"));
    pass();
}

TEST_F(DrawingNodeBindingsTest, PolygonCountsBeyondTheTableDrawNothing)
{
    DrawNode* node = DrawNode::create();
    node->retain();
    object_to_luaval(L, "cc.DrawNode", node);
    lua_setglobal(L, "node");
    run("local square = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}, {x = 0, y = 10}} "
        "local red = {r = 1, g = 0, b = 0, a = 1} "
        "node:drawPolygon(square, 5, red, 1, red) node:drawPolygon(square, 4, red, 1, red) "
        "node:setBlendFunc(1, 0)");
    EXPECT_EQ(node->getVertexCount(), 30);
    EXPECT_EQ(node->getBlendFunc().src, 1u);
    EXPECT_EQ(node->getBlendFunc().dst, 0u);
    node->release();
}

TEST_F(DrawingNodeBindingsTest, ProgressTimerAndMotionStreakFromScripts)
{
    EXPECT_EQ("true 1 50", eval("local timer = cc.ProgressTimer:create(cc.Sprite:create()) "
                                "timer:setReverseDirection(true) timer:setType(1) timer:setPercentage(50) "
                                "return tostring(timer:isReverseDirection()) .. ' ' .. timer:getType() .. ' ' .. "
                                "timer:getPercentage()"));
    EXPECT_EQ("nil nil true", eval("local four = cc.MotionStreak:create(1, 2, 3, {r = 1, g = 2, b = 3}) "
                                   "local refused = cc.MotionStreak:create(0, 2, 3, {r = 1, g = 2, b = 3}, nil) "
                                   "local streak = cc.MotionStreak:create(1, 2, 3, {r = 1, g = 2, b = 3}, nil) "
                                   "return tostring(four) .. ' ' .. tostring(refused) .. ' ' .. "
                                   "tostring(streak:isFastMode())"));
}

} // namespace
} // namespace tesmo::test
