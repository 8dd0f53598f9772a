// "ccui.PageView" through the real Lua stack: the generated functions and the hand-written
// page-turn listener.

#include "scripting/ScriptTouchFixtures.h"

#include "core/Scheduler.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

using PageViewBindingsTest = LoggingBindingTest;

TEST_F(PageViewBindingsTest, PagesGoInAndOutByIndexAndObject)
{
    // The view is retained because later chunks use it. The index '1' is a string that converts to
    // a number, which gives the order a, c, b.
    run("view = ccui.PageView:create() view:retain() "
        "a = ccui.Layout:create() b = ccui.Layout:create() c = ccui.Layout:create() "
        "view:addPage(a) view:addPage(b) view:insertPage(c, '1')");
    // getPage counts from 0 and the table from getPages counts from 1, so c is getPage(1) and b is
    // entry 3. Indexes outside the pages give nil.
    EXPECT_EQ("3 true true nil nil",
              eval("return #view:getPages() .. ' ' .. tostring(view:getPage(1) == c) .. ' ' .. "
                   "tostring(view:getPages()[3] == b) .. ' ' .. "
                   "tostring(view:getPage(-1)) .. ' ' .. tostring(view:getPage(3))"));
    // Takes out a by index and b by object; index 9 is out of range and changes nothing, which
    // leaves c.
    run("view:removePageAtIndex(0) view:removePage(b) view:removePageAtIndex(9)");
    EXPECT_EQ("1 true", eval("return #view:getPages() .. ' ' .. tostring(view:getPage(0) == c)"));
    // Neither nil nor a page that is already in the view adds an entry.
    run("view:addPage(nil) view:insertPage(nil, 0) view:addPage(c)");
    EXPECT_EQ("1", eval("return #view:getPages()"));
    run("view:addWidgetToPage(ccui.Widget:create(), 4, true) view:removeAllPages()");
    EXPECT_EQ("0 0", eval("return #view:getPages() .. ' ' .. view:getCurPageIndex()"));
    run("view:release()");
}

TEST_F(PageViewBindingsTest, CreateTakesNoArgumentAndCreateInstanceIsTypedByClass)
{
    EXPECT_EQ("ccui.PageView", eval("return tolua.type(ccui.PageView:createInstance())"));
    EXPECT_EQ("true", eval("return ccui.PageView:createInstance():isClippingEnabled()"));
    // The inner parentheses cut the call to exactly one value, so a call that returns nothing
    // still hands tostring a nil.
    EXPECT_EQ("nil", eval("return tostring((ccui.PageView:create(5)))"));
    EXPECT_EQ("0", eval("return ccui.PageView:create():getLayoutType()"));
}

TEST_F(PageViewBindingsTest, TheListenerGetsZeroAfterATurn)
{
    run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene) "
        "view = ccui.PageView:create() view:setContentSize({width = 300, height = 200}) "
        "view:addPage(ccui.Layout:create()) view:addPage(ccui.Layout:create()) scene:addChild(view) "
        "view:addEventListener(function(sender, event) "
        "  note(tostring(sender == view) .. ':' .. tolua.type(sender) .. ':' .. event) end)");
    director->mainLoop();
    director->mainLoop();
    run("view:scrollToPage(1)");
    // Steps the scheduler by hand, 5 times 0.05 for 0.25 seconds, so the turn finishes without
    // waiting on a clock.
    for (int i = 0; i < 5; ++i)
        director->getScheduler()->update(0.05f);
    EXPECT_EQ("true:ccui.PageView:0", eval("return logged()"));
    EXPECT_EQ("1", eval("return view:getCurPageIndex()"));
    // Setting a number also drops the earlier function: after a second turn the log still holds
    // the single entry from the first.
    run("view:addEventListener(5) view:scrollToPage(0)");
    for (int i = 0; i < 5; ++i)
        director->getScheduler()->update(0.05f);
    EXPECT_EQ("true:ccui.PageView:0", eval("return logged()")) << "a non-function listener calls nothing";
    run("scene:removeAllChildren()");
}

} // namespace
} // namespace tesmo::test
