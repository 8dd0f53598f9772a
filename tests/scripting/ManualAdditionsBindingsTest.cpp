// The hand-written functions added to the generated classes: sizes and points as two numbers or
// a table, variadic creators, blend functions and uniform arrays given as numbers and tables,
// and the cc.utils table.

#include "scripting/BindingTestSupport.h"

#include "core/LayerColor.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class ManualAdditionsBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        run("function count(...) return select('#', ...) end");
    }
};

TEST_F(ManualAdditionsBindingsTest, SizesAndPointsComeAsTwoNumbersOrATable)
{
    run("node = cc.Node:create()");
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"node:setContentSize(100, 50)", "100x50"},
        {"node:setContentSize({width = 30, height = 20})", "30x20"},
        {"node:setContentSize('a', 50)", "0x0"},
        {"node:setContentSize(1, 2, 3)", "0x0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, eval(std::string("node:setContentSize(0, 0) ") + c.call +
                                   " local s = node:getContentSize() return s.width .. 'x' .. s.height"))
            << c.call;
    EXPECT_EQ("0.25,0.75", eval("node:setAnchorPoint({x = 0.25, y = 0.75}) local p = node:getAnchorPoint() "
                                "return p.x .. ',' .. p.y"));
    EXPECT_EQ("1,0",
              eval("node:setAnchorPoint(1, 0) local p = node:getAnchorPoint() return p.x .. ',' .. p.y"));
    // getPosition reads and ignores up to two arguments.
    EXPECT_EQ("7 8 0", eval("node:setPosition(7, 8) local x, y = node:getPosition(5, 6) "
                            "return x .. ' ' .. y .. ' ' .. count(node:getPosition(1, 2, 3))"));
}

TEST_F(ManualAdditionsBindingsTest, LayerMultiplexIsMadeFromTheLayersAmongItsArguments)
{
    EXPECT_EQ("cc.LayerMultiplex 1", eval("local a, b = cc.Layer:create(), cc.Layer:create() "
                                          "local m = cc.LayerMultiplex:create(a, 5, b) "
                                          "return tolua.type(m) .. ' ' .. m:getChildrenCount()"));
    EXPECT_EQ("0 0",
              eval("return count(cc.LayerMultiplex:create(5)) .. ' ' .. count(cc.LayerMultiplex:create())"));
}

TEST_F(ManualAdditionsBindingsTest, LayerMultiplexSkipsObjectsThatAreNoLayers)
{
    // The second layer is reached by switching: the node between them was left out.
    EXPECT_EQ("1 a b", eval("local a, b = cc.Layer:create(), cc.Layer:create() "
                            "local m = cc.LayerMultiplex:create(a, cc.Node:create(), b) "
                            "local shown = function() return m:getChildren()[1] == a and 'a' or 'b' end "
                            "local first = shown() m:switchTo(1) "
                            "return m:getChildrenCount() .. ' ' .. first .. ' ' .. shown()"));
    EXPECT_EQ("0", eval("return count(cc.LayerMultiplex:create(cc.Node:create(), cc.Node:create()))"));
}

TEST_F(ManualAdditionsBindingsTest, BlendFunctionsComeAsTwoNumbers)
{
    LayerColor* layer = LayerColor::create();
    object_to_luaval(L, "cc.LayerColor", layer);
    lua_setglobal(L, "layer");
    run("layer:setBlendFunc(770, 771) layer:setBlendFunc(1, 'x')");
    EXPECT_EQ(770u, layer->getBlendFunc().src);
    EXPECT_EQ(771u, layer->getBlendFunc().dst);
}

TEST_F(ManualAdditionsBindingsTest, UtilsFindChildrenListsTheMatchesInOrder)
{
    run("root = cc.Node:create() for i = 1, 3 do local c = cc.Node:create() c:setName(i == 2 and 'b' or 'a') "
        "c:setTag(i) root:addChild(c) end");
    EXPECT_EQ("2 1 3", eval("local found = cc.utils:findChildren(root, 'a') "
                            "return #found .. ' ' .. found[1]:getTag() .. ' ' .. found[2]:getTag()"));
    EXPECT_EQ(
        "0 0 0",
        eval("return #cc.utils:findChildren(root, 'zzz') .. ' ' .. count(cc.utils:findChildren(5, 'a')) .. ' ' .. "
             "count(cc.utils:findChildren(root, {}))"));
}

TEST_F(ManualAdditionsBindingsTest, ProgramsThatFailToInitialiseAreNil)
{
    EXPECT_EQ("nil", eval("return tostring(cc.GLProgram:create('missing.vsh', 'missing.fsh'))"));
}

TEST_F(ManualAdditionsBindingsTest, UniformArraysNeedATableHoldingEveryValue)
{
    run("program = cc.GLProgram:new()");
    // None of these reaches the program, and none raises.
    for (const char* call :
         {"program:setUniformLocationWith2iv(0, 5, 1)", "program:setUniformLocationWith2iv(0, {1}, 1)",
          "program:setUniformLocationWithMatrix4fv(0, {1, 2}, 4294967295)",
          "program:setUniformLocationWith3iv(0, nil, 1)"})
        EXPECT_EQ("0", eval(std::string("return count(") + call + ")")) << call;
    EXPECT_EQ("nil 0", eval("return tostring(program:getVertexAttrib('a_missing')) .. ' ' .. "
                            "count(program:getVertexAttrib({}))"));
}

} // namespace
} // namespace tesmo::test
