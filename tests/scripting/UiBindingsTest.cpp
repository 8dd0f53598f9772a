// The "ccui" module through the real Lua stack: widgets, layouts, boxes, layout parameters and
// the hand-written touch callback and margins.

#include "scripting/ScriptTouchFixtures.h"

#include "core/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace tesmo::test
{
namespace
{

// Runs script snippets through run and eval and compares the strings they return, so one check
// covers the conversion from Lua, the widget call and the conversion back. Touches and key presses
// start on the C++ side instead: the gate feeds touches to the view protocol, pressKey sends
// events through the dispatcher, and script callbacks record what they hear with note for logged
// to return. Script globals such as widget, copy and box outlive a single run call, so the tests
// pair retain with release by hand. D-pad navigation is a static setting of ui::Widget, and
// teardown switches it off.
class UiBindingsTest : public LoggingBindingTest
{
protected:
    void TearDown() override
    {
        // The setting belongs to no single widget, so a test that stopped before its own
        // switch-off would otherwise pass it on to the next one.
        ui::Widget::enableDpadNavigation(false);
        LoggingBindingTest::TearDown();
    }

    void pressKey(int keyCode)
    {
        // The true marks a press, and no release follows it. The event can live on the stack
        // because dispatchEvent calls the listeners before it returns.
        EventKeyboard event(static_cast<EventKeyboard::KeyCode>(keyCode), true);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    ScriptTouchGate gate{4};
};

TEST_F(UiBindingsTest, BoxesAndLayoutsAnswerAsTheirPartsSay)
{
    // HBox:new() skips the setup that create does, so it still reports layout type 0 where a
    // created HBox reports 2.
    EXPECT_EQ("2 0 1 3", eval("return ccui.HBox:create():getLayoutType() .. ' ' .. ccui.HBox:new():getLayoutType() "
                              ".. ' ' .. ccui.VBox:create({width = 3, height = 4}):getLayoutType() .. ' ' .. "
                              "ccui.RelativeBox:create():getLayoutType()"));
    EXPECT_EQ("3 4", eval("local size = ccui.VBox:create({width = 3, height = 4}):getContentSize() "
                          "return size.width .. ' ' .. size.height"));
    // The extra parentheses cut the call to exactly one value. Without them, a create that returns
    // nothing would make tostring raise an error instead of giving "nil".
    EXPECT_EQ("nil", eval("return tostring((ccui.VBox:create(5)))"));
    // The opacity keeps only the low eight bits: 300 - 256 = 44, while 128 fits and comes back
    // unchanged.
    EXPECT_EQ("44 128", eval("local layout = ccui.Layout:create() layout:setBackGroundColorOpacity(300) "
                             "local first = layout:getBackGroundColorOpacity() layout:setBackGroundColorOpacity(128) "
                             "return first .. ' ' .. layout:getBackGroundColorOpacity()"));
    EXPECT_EQ("ccui.Layout", eval("return tolua.type(ccui.Layout:createInstance())"));
    EXPECT_EQ("0.5 0.5", eval("local anchor = ccui.Widget:create():getAnchorPoint() "
                              "return anchor.x .. ' ' .. anchor.y"));
    EXPECT_EQ("ccui.LinearLayoutParameter",
              eval("return tolua.type(ccui.LinearLayoutParameter:create():createCloneInstance())"));
    // The two names differ, so a clone that dropped one or swapped them would change the result.
    EXPECT_EQ("3 me you", eval("local p = ccui.RelativeLayoutParameter:create() p:setAlign(3) "
                               "p:setRelativeName('me') p:setRelativeToWidgetName('you') local c = p:clone() "
                               "return c:getAlign() .. ' ' .. c:getRelativeName() .. ' ' .. "
                               "c:getRelativeToWidgetName()"));
    // The widget has no children, so the match can only be the root: the search has to test the
    // widget it starts from.
    EXPECT_EQ("true", eval("local w = ccui.Widget:create() w:setTag(5) "
                           "return ccui.Helper:seekWidgetByTag(w, 5) == w"));
}

TEST_F(UiBindingsTest, AScriptRemovingAWidgetsProtectedChildrenLeavesItsOwnPartsInPlace)
{
    // Each widget with the part a script reaches; the calls after the removal used the parts.
    const std::pair<const char*, const char*> widgets[] = {
        {"ccui.ImageView:create()", "getVirtualRenderer"}, {"ccui.Button:create()", "getVirtualRenderer"},
        {"ccui.CheckBox:create()", "getVirtualRenderer"},  {"ccui.Slider:create()", "getVirtualRenderer"},
        {"ccui.LoadingBar:create()", "getVirtualRenderer"}, {"ccui.Text:create()", "getVirtualRenderer"},
        {"ccui.TextAtlas:create()", "getVirtualRenderer"}, {"ccui.TextBMFont:create()", "getVirtualRenderer"},
        {"ccui.TextField:create()", "getVirtualRenderer"}, {"ccui.ScrollView:create()", "getInnerContainer"},
        {"ccui.ListView:create()", "getInnerContainer"},
    };
    for (const auto& [widget, partGetter] : widgets)
    {
        // All eleven widgets go through the same check, so a failure has to carry the widget's
        // expression to show which one broke.
        SCOPED_TRACE(widget);
        // The part is attacked twice, by name and then by clearing everything. Resizing and
        // flipping then make the widget use the part again, and the parent comparison shows that
        // it is still attached, not merely alive.
        EXPECT_EQ("true", eval(std::string("local w = ") + widget + " local part = w:" + partGetter + "() " +
                               "w:removeProtectedChild(part) w:removeAllProtectedChildren() "
                               "w:setContentSize({width = 40, height = 30}) w:setFlippedX(true) "
                               "return part:getParent() == w"));
    }
    // No value is worth asking for here; reaching 'ok' without an error is the check. The
    // background type is set before the removal so that the layout has a background to lose, and
    // the later colour and size calls work on it.
    EXPECT_EQ("ok", eval("local layout = ccui.Layout:create() layout:setBackGroundColorType(1) "
                         "layout:removeAllProtectedChildren() "
                         "layout:setBackGroundColor({r = 1, g = 2, b = 3}) layout:setContentSize({width = 5, height = 5}) "
                         "local text = ccui.RichText:create() text:removeAllProtectedChildren() "
                         "text:pushBackElement(ccui.RichElementText:create(1, {r = 0, g = 0, b = 0}, 255, 'x', "
                         "'Arial', 12)) text:formatText() return 'ok'"));
    // Nine-slicing re-adds the bars after the ball's holder, which a tag search then finds.
    EXPECT_EQ("ok", eval("local slider = ccui.Slider:create() slider:setScale9Enabled(true) "
                         "slider:getProtectedChildByTag(-1):removeAllChildren() "
                         "slider:setBright(false) slider:setBright(true) return 'ok'"));
    ::testing::internal::CaptureStdout();
    // The widget is a temporary with no other calls on it, so the captured text comes from this
    // one removal.
    run("ccui.ImageView:create():removeAllProtectedChildren()");
    // Fetching the text also ends the capture. It has to come before the check, or a failure
    // message would be swallowed too.
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("a widget keeps its own parts"), std::string::npos) << output;
}

TEST_F(UiBindingsTest, MarginsCrossAsTables)
{
    // Sides left out of the table become 0, so {left = 5} reads back as 5 0 0 0.
    EXPECT_EQ("5 0 0 0", eval("local p = ccui.LayoutParameter:create() p:setMargin({left = 5}) "
                              "local m = p:getMargin() return m.left .. ' ' .. m.top .. ' ' .. m.right .. ' ' .. "
                              "m.bottom"));
    // A margin that is no table raises a Lua error. The pcall catches it inside the script, so the
    // test sees false instead of a failed eval.
    EXPECT_EQ("false", eval("local ok = pcall(function() ccui.LayoutParameter:create():setMargin(5) end) "
                            "return tostring(ok)"));
    // Four different values show up a swapped pair of sides, and the derived parameter type shows
    // that the margin functions are inherited.
    EXPECT_EQ("1 2 3 4", eval("local p = ccui.LinearLayoutParameter:create() "
                              "p:setMargin({left = 1, top = 2, right = 3, bottom = 4}) local m = p:getMargin() "
                              "return m.left .. ' ' .. m.top .. ' ' .. m.right .. ' ' .. m.bottom"));
}

// Both functions are added before any touch. If the first were still attached, its 'first' notes
// would stand in the log beside the phases.
TEST_F(UiBindingsTest, ATouchListenerHearsEachPhaseAndASecondOneReplacesIt)
{
    // Without the Director's own view, touches land near the origin: the widget is centred there.
    run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene) "
        "widget = ccui.Widget:create() widget:ignoreContentAdaptWithSize(false) "
        "widget:setContentSize({width = 480, height = 480}) widget:setPosition({x = 0, y = 0}) "
        "widget:setTouchEnabled(true) scene:addChild(widget) "
        "widget:addTouchEventListener(function(sender, phase) note('first') end) "
        "widget:addTouchEventListener(function(sender, phase) "
        "  note(tostring(sender == widget) .. ':' .. phase) end)");
    // runWithScene takes effect in the main loop, and the widget must be running before it can be
    // touched, which the next check confirms.
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ("true", eval("return tostring(widget:isRunning())"));
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 310);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 10, 310);
    // The touch ends where it began with no move between, so phases 0 and 2 arrive without a 1.
    EXPECT_EQ("true:0 true:2", eval("return logged()"));
    run("scene:removeAllChildren()");
}

// Clones share the touch function; the registry lets go of it only with its last widget.
TEST_F(UiBindingsTest, ATouchFunctionIsReleasedWithTheLastWidgetHoldingIt)
{
    // The weak table can watch the function without keeping it alive, and the do block ends the
    // only local that names it. From then on just the widgets' own hold counts.
    run("held = setmetatable({}, {__mode = 'v'}) "
        "widget = ccui.Widget:create() widget:retain() "
        "do local f = function() end held[1] = f widget:addTouchEventListener(f) end "
        "copy = widget:clone() copy:retain()");
    // Ending the frame drops the references that create and clone leave to the autorelease pool.
    // Only the two explicit retains remain, so each release below is really a widget's last.
    endFrame();
    // A weak entry empties only when the collector runs, so the collection is forced before the
    // entry is read.
    const char* stillHeld = "collectgarbage() collectgarbage() return held[1] and 'held' or 'released'";
    run("widget:release() widget = nil");
    EXPECT_EQ("held", eval(stillHeld)) << "the clone still calls it";
    run("copy:release() copy = nil");
    EXPECT_EQ("released", eval(stillHeld));
}

TEST_F(UiBindingsTest, AFocusListenerGetsBothWidgets)
{
    // The widgets are in no scene, so the listener gets a fixed priority instead of a node; it
    // must not be 0, which the dispatcher reserves for scene-graph listeners. setFocused only
    // prepares the state, and requestFocus causes the single event.
    run("first = ccui.Widget:create() second = ccui.Widget:create() first:retain() second:retain() "
        "listener = cc.EventListenerFocus:create() "
        "listener:registerScriptHandler(function(lost, gained) "
        "  note(tolua.type(lost) .. ' ' .. tostring(lost == first) .. ' ' .. tostring(gained == second)) end) "
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1) "
        "first:setFocused(true) second:requestFocus()");
    EXPECT_EQ("ccui.Widget true true", eval("return logged()"));
    run("first:release() second:release()");
}

// The callback changes the navigation state or the box while the key press that moved the focus is
// still being handled.
TEST_F(UiBindingsTest, AFocusListenerMayEndNavigationOrRemoveTheNewWidgetDuringAKeyPress)
{
    for (const char* action : {"ccui.Widget:enableDpadNavigation(false)", "box:removeChild(gained)"})
    {
        SCOPED_TRACE(action);
        run(std::string("box = ccui.HBox:create() box:retain() a = ccui.Widget:create() "
                        "b = ccui.Widget:create() box:addChild(a) box:addChild(b) "
                        "listener = cc.EventListenerFocus:create() "
                        "listener:registerScriptHandler(function(lost, gained) note('moved') ") +
            action +
            " end) "
            "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1) "
            "a:setFocused(true) ccui.Widget:enableDpadNavigation(true)");
        // Only the first press may move the focus. After either action the second finds nothing to
        // move to, so two presses leave one 'moved'.
        pressKey(157);
        pressKey(157);
        // Reading and emptying the log in one call lets the next action start from an empty log.
        EXPECT_EQ("moved", eval("local text = logged() log = {} return text"));
        // A fixed-priority listener is tied to no node and would outlive the box. Left in place,
        // it would add its own 'moved' during the next pass of the loop.
        run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener) "
            "ccui.Widget:enableDpadNavigation(false) box:release()");
        // Lets the frame's autoreleased references go before the next pass builds a new box under
        // the same globals.
        endFrame();
    }
}

} // namespace
} // namespace tesmo::test
