// The "ccui" scroll and list views through the real Lua stack: the generated functions, bad
// numbers from scripts, and the hand-written event listeners.

#include "scripting/ScriptTouchFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Puts scroll, list and page views through script calls, with a running scene in place from SetUp.
// Results come back as strings, or as codes that script callbacks collect in tables. Layout, timed
// scrolls and touches depend on the main loop, so the tests that use them add a view, run some
// frames, act, and run more frames where the effect needs time. TearDown empties the scene before
// the base class finishes.
class UiScrollBindingsTest : public LoggingBindingTest
{
protected:
    void SetUp() override
    {
        // The base comes first because run needs the Lua state it sets up.
        LoggingBindingTest::SetUp();
        run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)");
        // The scene given to runWithScene becomes the running one in the main loop, so views added
        // by a test find it already active.
        frames(2);
    }

    void TearDown() override
    {
        // The views hold script functions, so they leave the scene while scripts can still run.
        run("scene:removeAllChildren()");
        LoggingBindingTest::TearDown();
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director->mainLoop();
    }

    ScriptTouchGate gate{5};
};

TEST_F(UiScrollBindingsTest, AViewOutsideAnyLayoutAskedForTheNextFocusFromItselfKeepsIt)
{
    for (const char* view : {"ccui.ScrollView", "ccui.ListView", "ccui.PageView"})
    {
        SCOPED_TRACE(view);
        for (const char* layoutType : {"0", "1", "2"})
        {
            // The view is both the receiver and the current widget, and no parent layout exists to
            // take over the search. Each of the directions 0 to 3 must therefore return the view
            // itself, for each of the three layout types.
            EXPECT_EQ("true true true true",
                      eval(std::string("local v = ") + view + ":createInstance() v:setLayoutType(" + layoutType + ") "
                           "local kept = {} for d = 0, 3 do kept[#kept + 1] = tostring(v:findNextFocusedWidget(d, v) == v) end "
                           "return table.concat(kept, ' ')"));
        }
    }
}

TEST_F(UiScrollBindingsTest, FormsAndResultsFollowTheTables)
{
    EXPECT_EQ("nil nil", eval("return tostring((ccui.ScrollView:create(1))) .. ' ' .. "
                              "tostring((ccui.ListView:create(1)))"));
    EXPECT_EQ("ccui.ScrollView ccui.ListView",
              eval("return tolua.type(ccui.ScrollView:createInstance()) .. ' ' .. "
                   "tolua.type(ccui.ListView:createInstance())"));
    // Misses have different answers: an item index of -1 gives nil, while a widget that is not in
    // the list gives the index -1. An empty list still returns a table, so its length can be
    // taken.
    EXPECT_EQ("nil -1 0 1", eval("local list = ccui.ListView:create() "
                                 "return tostring(list:getItem(-1)) .. ' ' .. list:getIndex(ccui.Widget:create()) .. "
                                 "' ' .. #list:getItems() .. ' ' .. list:getDirection()"));
    // Three calls leave two items, since pushing nil adds nothing. The Lua table counts from 1 and
    // the list from 0, so items[1] has index 0.
    EXPECT_EQ("2 0 ccui.Layout", eval("local list = ccui.ListView:create() "
                                      "list:pushBackCustomItem(ccui.Widget:create()) "
                                      "list:insertCustomItem(ccui.Widget:create(), 0) "
                                      "list:pushBackCustomItem(nil) "
                                      "local items = list:getItems() "
                                      "return #items .. ' ' .. list:getIndex(items[1]) .. ' ' .. "
                                      "tolua.type(list:getInnerContainer())"));
    // The list's own method clears its items; the scroll view's name reaches the children.
    EXPECT_EQ("0 0 0", eval("local list = ccui.ListView:create() list:pushBackCustomItem(ccui.Widget:create()) "
                            "list:removeAllItemsWithCleanup(true) "
                            "local view = ccui.ScrollView:create() view:addChild(ccui.Widget:create()) "
                            "view:removeAllItemsWithCleanup(true) "
                            "return #list:getItems() .. ' ' .. list:getChildrenCount() .. ' ' .. "
                            "view:getChildrenCount()"));
}

TEST_F(UiScrollBindingsTest, AScrollToTopNeedsItsFlagAndThenMovesTheContainer)
{
    // With a window of 100 and a content height of 300, the container's y runs from 100 - 300 =
    // -200 at the top to 0 at the bottom.
    run("view = ccui.ScrollView:create() view:setContentSize({width = 100, height = 100}) "
        "view:setInnerContainerSize({width = 100, height = 300}) scene:addChild(view)");
    frames(2);
    // Starting from the bottom puts the container at 0, so that a scroll to the top has the full
    // 200 to cover and cannot go unnoticed.
    run("view:jumpToBottom()");
    EXPECT_EQ("0", eval("view:scrollToTop(0.5) return view:getInnerContainer():getPositionY()"));
    // A scroll that had started by mistake would need time to show, so the position is read again
    // after some frames.
    frames(5);
    EXPECT_EQ("0", eval("return view:getInnerContainer():getPositionY()"));
    run("view:scrollToTop(0.5, true)");
    // The scroll lasts 0.5 seconds, so enough passes have to run for it to finish before the
    // position is read.
    frames(36);
    // Adding 0.5 before the floor rounds to the nearest whole number: -199.8 becomes -199.3 and
    // then -200.
    EXPECT_EQ("-200", eval("return math.floor(view:getInnerContainer():getPositionY() + 0.5)"));
}

TEST_F(UiScrollBindingsTest, NumbersThatAreNotFiniteChangeNothingAndStartNothing)
{
    // Sets up known finite values first, a height of 300 and a margin of 4, so that a rejected
    // number can be told from one that was stored.
    run("view = ccui.ScrollView:create() view:setContentSize({width = 100, height = 100}) "
        "view:setInnerContainerSize({width = 100, height = 300}) scene:addChild(view) "
        "view:addEventListener(function(sender, code) note(code) end) "
        "list = ccui.ListView:create() list:setContentSize({width = 100, height = 100}) "
        "list:setItemsMargin(4) scene:addChild(list)");
    frames(2);
    // In Lua 0/0 is NaN and math.huge is infinity. The log is emptied first, because laying out
    // the view may already have sent codes.
    run("log = {} view:jumpToPercentVertical(0/0) view:scrollToBottom(math.huge, true) "
        "view:scrollToPercentVertical(0/0, 1, false) "
        "view:setInnerContainerSize({width = 100, height = math.huge}) list:setItemsMargin(0/0)");
    frames(5);
    // The container is still at the top, 100 - 300 = -200. The expected text ends in a blank
    // because the separator is followed by an empty log: no scroll event was sent.
    EXPECT_EQ("-200 300 4 ", eval("local size = view:getInnerContainerSize() "
                                  "return view:getInnerContainer():getPositionY() .. ' ' .. size.height .. ' ' .. "
                                  "list:getItemsMargin() .. ' ' .. logged()"));
}

// Each function writes to its own table, so a code sent to the wrong one would show up there. The
// rows add up to 4 * 160 = 640, which is more than the window's 480 and leaves room to scroll.
TEST_F(UiScrollBindingsTest, AListSendsSelectionsAndScrollCodesToTheirOwnFunctions)
{
    // Without the Director's own view, touches land near the origin: the list is centred there,
    // four rows of 160 in a window of 480.
    run("list = ccui.ListView:create() list:setContentSize({width = 480, height = 480}) "
        "list:setPosition({x = -240, y = -240}) "
        "for i = 1, 4 do local item = ccui.Layout:create() item:setContentSize({width = 480, height = 160}) "
        "  item:setTouchEnabled(true) list:pushBackCustomItem(item) end "
        "selections = {} scrolls = {} "
        "list:addEventListener(function(sender, code) "
        "  selections[#selections + 1] = tostring(sender == list) .. code end) "
        "list:addScrollViewEventListener(function(sender, code) "
        "  scrolls[#scrolls + 1] = tolua.type(sender) .. code end) "
        "scene:addChild(list)");
    frames(3);
    // Drops the codes sent while the list was being laid out, so that what follows comes from the
    // touches alone.
    run("scrolls = {}");
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 310);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 10, 310);
    // A tap gives a selection start, 0, and a selection end, 1, both with the list itself as
    // sender.
    EXPECT_EQ("true0 true1", eval("return table.concat(selections, ' ')"));
    EXPECT_EQ("", eval("return table.concat(scrolls, ' ')"));
    EXPECT_EQ("true", eval("return tostring(list:getCurSelectedIndex() >= 0)"));

    // A drag scrolls: a scroll code for the other function, and no selection end. Here 240 view
    // points make one scene point, so the drag leaves the view to pass the 5 points.
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 310);
    // The drag covers 310 + 1500 = 1810 view points, and 1810 / 240 is about 7.5 scene points,
    // enough to pass the 5.
    gate.touch(&GLViewProtocol::handleTouchesMove, 10, -1500);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 10, -1500);
    // The table was not cleared, so the drag adds only the third entry; its start has no matching
    // true1.
    EXPECT_EQ("true0 true1 true0", eval("return table.concat(selections, ' ')"));
    // Only the first entry is compared, as one drag may send several codes. The sender arrives
    // with the list's type, not the scroll view's.
    EXPECT_EQ("ccui.ListView4", eval("return scrolls[1]"));
    EXPECT_EQ("", eval("return logged()"));
}

} // namespace
} // namespace tesmo::test
