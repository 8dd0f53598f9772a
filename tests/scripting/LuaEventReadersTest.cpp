/*
 * Runs real layers, touches, samples and menu nodes through the Lua engine and checks the text a
 * script handler logs for them. Touches and samples enter through the layer's own callbacks, while
 * the menu click is sent as an engine event. SetUp fixes the window size and projection on the
 * shared director because the expected touch positions depend on them, and TearDown ends that
 * director before the Lua engine goes.
 */
#include "scripting/lua-bindings/manual/LuaEventReaders.h"

#include "core/Acceleration.h"
#include "core/Director.h"
#include "core/Layer.h"
#include "core/Touch.h"
#include "scripting/LuaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace tesmo::test
{
namespace
{

// Engine events from real layers, touches and samples reach script handlers through the
// readers the Lua engine installs.
class LuaEventReadersTest : public LuaEngineTest
{
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        g_luaType[typeid(Node).name()] = "cc.Node";
        Director* director = Director::getInstance();
        // The height of 480 is what the touch expectations flip y against.
        director->setWinSize(Size(320, 480));
        director->setProjection(Director::Projection::_2D);
        // Numbers are logged with six significant digits, which keeps float noise out of the
        // comparisons. Table items go through the same number format, so they must be numeric. The
        // returned true becomes the result of onTouchBegan.
        runLua(L, "calls = {} "
                  "function record(...) "
                  "  local parts = {} "
                  "  for i = 1, select('#', ...) do "
                  "    local v = select(i, ...) "
                  "    if type(v) == 'table' then "
                  "      local items = {} "
                  "      for k, item in ipairs(v) do items[k] = string.format('%.6g', item) end "
                  "      v = '{' .. table.concat(items, ' ') .. '}' "
                  "    elseif type(v) == 'userdata' then v = tolua.type(v) "
                  "    elseif type(v) == 'number' then v = string.format('%.6g', v) end "
                  "    parts[#parts + 1] = tostring(v) "
                  "  end "
                  "  calls[#calls + 1] = table.concat(parts, ' ') "
                  "  return true "
                  "end");
    }

    void TearDown() override
    {
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
        LuaEngineTest::TearDown();
    }

    // Registers record as the object's handler of the type.
    void handle(Ref* object, int type)
    {
        // The global is overwritten on each call; the handler belongs to the object and not to
        // this name.
        setGlobalObject("object", object, "cc.Node");
        runLua(L, ("ScriptHandlerMgr:getInstance():registerScriptHandler(object, record, " +
                   std::to_string(type) + ")")
                      .c_str());
    }

    std::string calls() { return evalString(L, "local c = table.concat(calls, '; ') calls = {} return c"); }
};

TEST_F(LuaEventReadersTest, LayerTouchReachesTheHandlerWithPhaseAndGLPosition)
{
    Layer* layer = Layer::create();
    handle(layer, 4);
    Touch touch;
    touch.setTouchInfo(2, 10, 30);
    EXPECT_TRUE(layer->onTouchBegan(&touch, nullptr));
    touch.setTouchInfo(2, 20, 40);
    layer->onTouchMoved(&touch, nullptr);
    layer->onTouchEnded(&touch, nullptr);
    // Touches are set with y measured from the top, while scripts get it from the bottom: 480 - 30
    // = 450, then 480 - 40 = 440.
    EXPECT_EQ(calls(), "began 10 450; moved 20 440; ended 20 440");

    Touch second;
    second.setTouchInfo(4, 0, 480);
    // The same handler type also serves several touches at once, now with ids: the first is still
    // at (20, 440) with id 2, and the second gives 480 - 480 = 0 with id 4.
    layer->onTouchesBegan({&touch, &second}, nullptr);
    EXPECT_EQ(calls(), "began {20 440 2 0 0 4}");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEventReadersTest, AccelerometerSamplesAndMenuClicks)
{
    Layer* layer = Layer::create();
    handle(layer, 6);
    Acceleration sample(0.5, -0.25, 1, 12.5);
    layer->onAcceleration(&sample, nullptr);
    EXPECT_EQ(calls(), "0.5 -0.25 1 12.5");

    Node* item = Node::create();
    item->setTag(42);
    handle(item, 1);
    // The tag comes from the real node this time, and the node is pushed as cc.Node, the name
    // SetUp registered for its C++ type.
    ObjectEventData record{item, nullptr};
    ScriptEvent event{ScriptEventType::MenuItemClicked, &record};
    _engine->sendEvent(&event);
    EXPECT_EQ(calls(), "42 cc.Node");
}

} // namespace
} // namespace tesmo::test
