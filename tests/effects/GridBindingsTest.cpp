// Scripts make grids, NodeGrids and grid actions through module "cc".

#include "core/ScriptEngineManager.h"
#include "effects/GridAction.h"
#include "effects/GridTestSupport.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Runs short Lua snippets and compares the string they return, or the C++ object behind a Lua
// value, with what is expected. SetUp installs the script engine once the base fixture is ready,
// and TearDown removes it before the base is taken down. Snippets and C++ code share the engine's
// one Lua state, so a global set in one call can be read by the next. The longer tests keep their
// node, action and grid that way.
class GridBindingsTest : public GridViewTest
{
protected:
    void SetUp() override
    {
        GridViewTest::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }

    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        GridViewTest::TearDown();
    }

    // For snippets that end in a return; the returned value comes back as a string to compare.
    // Snippets without a result go through run.
    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    void run(const std::string& code) { runLua(L, code.c_str()); }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

// Two or three arguments make the action. With four the call returns no value at all, which
// select('#') counts as 0; a plain nil would count as 1.
TEST_F(GridBindingsTest, CreatorsTakeExactlyTheirArgumentCounts)
{
    EXPECT_EQ("cc.TurnOffTiles cc.TurnOffTiles 0",
              eval("local s = {width = 4, height = 3} "
                   "return tolua.type(cc.TurnOffTiles:create(1, s)) .. ' ' .. "
                   "tolua.type(cc.TurnOffTiles:create(1, s, 7)) .. ' ' .. "
                   "select('#', cc.TurnOffTiles:create(1, s, 7, 8))"));
    // Here the argument count is right but the values are refused, a fractional width and zero
    // rows, so create returns a real nil that tostring accepts.
    EXPECT_EQ("nil nil",
              eval("return tostring(cc.Waves3D:create(1, {width = 1.5, height = 2}, 1, 1)) .. ' ' .. "
                   "tostring(cc.SplitRows:create(1, 0))"));
    // Methods are found through the class chain: FlipY3D has the very getGrid function of
    // Grid3DAction, and an instance also reaches its class's create.
    EXPECT_EQ(
        "true true cc.FlipY3D",
        eval("local a = cc.FlipY3D:create(1) return tostring(a.getGrid == cc.Grid3DAction.getGrid) .. ' ' .. "
             "tostring(a.create == cc.FlipY3D.create and cc.FlipX3D.create ~= nil) .. ' ' .. tolua.type(a)"));
}

TEST_F(GridBindingsTest, GetGridMakesANewGridAtEveryCall)
{
    // The test's own action class is pushed under the name of its bound base, so that scripts find
    // getGrid on it. Setting the global takes the value off the Lua stack again.
    object_to_luaval(L, "cc.GridAction", BareGridAction::create());
    lua_setglobal(L, "bare");
    // Two calls on one action give two different objects, so a script cannot use getGrid to reach
    // the grid that a node is showing. The null from the bare action arrives as nil.
    EXPECT_EQ("cc.TiledGrid3D cc.TiledGrid3D true nil",
              eval("local a = cc.ShakyTiles3D:create(1, {width = 3, height = 2}, 1, false) "
                   "local g1, g2 = a:getGrid(), a:getGrid() "
                   "return tolua.type(g1) .. ' ' .. tolua.type(g2) .. ' ' .. tostring(g1 ~= g2) .. ' ' .. "
                   "tostring(bare:getGrid())"));
}

TEST_F(GridBindingsTest, AccessorsReadBackSinglePrecisionAndSizes)
{
    // Lua numbers are doubles while the amplitude is kept as a float. The float nearest to 0.3
    // prints with 17 digits as 0.30000001192092896, where an unrounded double would print
    // 0.29999999999999999.
    EXPECT_EQ("0.30000001192092896",
              eval("local a = cc.Waves3D:create(1, {width = 2, height = 2}, 1, 1) a:setAmplitude(0.3) "
                   "return string.format('%.17g', a:getAmplitude())"));
    // Before a start there are no shuffled tiles to ask about, so the delta is zero in both
    // directions.
    EXPECT_EQ("0 0",
              eval("local d = cc.ShuffleTiles:create(1, {width = 2, height = 2}, 3):getDelta({width = 1, "
                   "height = 0}) return d.width .. ' ' .. d.height"));
    // After a start the test checks that a table comes back and leaves its width and height open.
    EXPECT_EQ("table",
              eval("local node = cc.NodeGrid:create() local a = cc.ShuffleTiles:create(1, {width = 2, "
                   "height = 2}, 3) a:startWithTarget(node) "
                   "return type(a:getDelta({width = 1, height = 0}))"));
}

TEST_F(GridBindingsTest, AnUninitialisedGridDoesNothing)
{
    // Objects from new have no texture or mesh, and each call has to return without one. The final
    // 'ok' is reached only if none of them raises an error.
    EXPECT_EQ("ok", eval("local g = cc.Grid3D:new() g:blit() g:reuse() g:calculateVertexPoints() "
                         "g:setTextureFlipped(true) g:beforeDraw() g:afterDraw(nil) "
                         "local t = cc.TiledGrid3D:new() t:setGridSize({width = 1.5, height = 2}) t:blit() "
                         "t:calculateVertexPoints() return 'ok'"));
    // An explicit nil texture is a failure, unlike leaving the argument out: init returns false
    // and create returns nil.
    EXPECT_EQ(
        "false nil",
        eval("local g = cc.Grid3D:new() return tostring(g:initWithSize({width = 2, height = 2}, nil, false)) "
             ".. ' ' .. tostring(cc.Grid3D:create({width = 2, height = 2}, nil, false))"));
    EXPECT_EQ("cc.Grid3D 2 3",
              eval("local g = cc.Grid3D:create({width = 2, height = 3}) "
                   "local s = g:getGridSize() return tolua.type(g) .. ' ' .. s.width .. ' ' .. "
                   "s.height"));
}

// reverse hands back a plain interval action around the grid action, so getGrid is not found on
// it.
TEST_F(GridBindingsTest, AReversedGridActionIsNoGridActionToScripts)
{
    EXPECT_EQ("cc.ActionInterval nil",
              eval("local r = cc.Waves3D:create(1, {width = 2, height = 2}, 1, 1):reverse() "
                   "return tolua.type(r) .. ' ' .. tostring(r.getGrid)"));
}

TEST_F(GridBindingsTest, AScriptsOtherGridStopsTheActionWriting)
{
    // The snippet retains all three objects so that they last over the separate calls of this
    // test; the last snippet releases them.
    run("node = cc.NodeGrid:create() node:retain() "
        "waves = cc.Waves3D:create(1, {width = 15, height = 10}, 2, 20) waves:retain() "
        "waves:startWithTarget(node) first = node:getGrid() first:retain()");
    lua_getglobal(L, "first");
    // The pointer stays usable after the pop because the script's retain keeps the grid alive, not
    // the Lua stack.
    const Grid3D* first = luaconv::heldElement<Grid3D>(L, lua_gettop(L));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, first);
    const std::vector<GLfloat> flat = first->getVertices();
    // Three replacements in turn, a tiled grid, a plain GridBase and none, each followed by an
    // update at a new time that would move the first grid's vertices if it still wrote.
    run("node:setGrid(cc.TiledGrid3D:create({width = 15, height = 10})) waves:update(0.5) "
        "node:setGrid(cc.GridBase:create({width = 15, height = 10})) waves:update(0.6) "
        "node:setGrid(nil) waves:update(0.7)");
    EXPECT_EQ(flat, first->getVertices());
    // The stop comes first because a started action holds its node.
    run("waves:stop() waves:release() first:release() node:release()");
}

TEST_F(GridBindingsTest, AScriptShowsAWavingPictureAndStopsIt)
{
    run("local scene = cc.Scene:create() "
        "node = cc.NodeGrid:create() "
        "node:addChild(cc.LayerColor:create({r = 255, g = 0, b = 0, a = 255}, 256, 256)) "
        "scene:addChild(node) cc.Director:getInstance():runWithScene(scene) "
        "node:runAction(cc.Sequence:create(cc.Waves3D:create(1, {width = 15, height = 10}, 2, 20), "
        "cc.StopGrid:create()))");
    // A few frames bring the sequence into the waves, well before they end.
    for (int frame = 0; frame < 4; ++frame)
        pass();
    EXPECT_EQ("true", eval("return tostring(node:getGrid() ~= nil and node:getGrid():isActive())"));
    EXPECT_TRUE(colourNear(kRed, pixel(128, 128), 2));
    // Eighty more frames outlast the one-second waves, so StopGrid has run. The grid stays on the
    // node and is merely inactive, which is why getGrid can be called on without a nil check.
    for (int frame = 0; frame < 80; ++frame)
        pass();
    EXPECT_EQ("false", eval("return tostring(node:getGrid():isActive())"));
    EXPECT_TRUE(colourNear(kRed, pixel(128, 128)));
    // Near a corner a wave could pull the picture off the window's edge; with the grid off, the
    // red layer covers this pixel again.
    EXPECT_TRUE(colourNear(kRed, pixel(3, 3)));
}

} // namespace
} // namespace tesmo::test
