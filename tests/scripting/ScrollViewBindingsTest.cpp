// The extension scroll and table views from scripts: the generated classes, the script delegate
// and data source, and scripts that answer badly or call back into the table.

#include "scripting/BindingTestSupport.h"

#include "scripting/lua-bindings/manual/ExtensionScriptObjects.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <string>
#include <tolua++.h>

namespace tesmo::test
{
namespace
{

// Drives cc.ScrollView and cc.TableView from Lua and compares what the scripts return or log with
// the expected text. SetUp leaves the running scene in the global scene, and makeTable adds a
// table to it as the global t, with handlers for size, cell and count. Handlers do their work when
// the view calls them, so the tests register them first and then reload the table or move the
// offset to set them going. Two tests look directly at the C++ side: at the slots that hold
// objects for an owner, and at the handler manager.
class ScrollViewBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        run(kScriptLogPrelude + "scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)");
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director->mainLoop();
    }

    // A table of `count` cells of 200 x 40 made through the script data source; the count is
    // the script's global `count`.
    void makeTable(const std::string& count)
    {
        // The count is pasted in as Lua source, so a caller can pass an expression such as 0/0 or
        // a quoted string. Handler 8 reads the global when it is called and so sees later changes.
        // The callers reload the table themselves, often after swapping a handler: registering the
        // same number again replaces the earlier function.
        run("count = " + count +
            " t = cc.TableView:create({width = 200, height = 200}) scene:addChild(t) "
            "t:registerScriptHandler(function(view, idx) return 40, 200 end, 6) "
            "t:registerScriptHandler(function(view, idx) "
            "  return view:dequeueCell() or cc.TableViewCell:create() end, 7) "
            "t:registerScriptHandler(function(view) return count end, 8)");
    }
};

TEST_F(ScrollViewBindingsTest, ScrollViewFormsGiveTheEngineTheirDefaults)
{
    // The parts in order: v has a container although none was given, its direction, w has one
    // although nil was passed, the form without arguments takes touches, and the view size is the
    // one passed in.
    EXPECT_EQ("true 2 true true 100",
              eval("local v = cc.ScrollView:create({width = 100, height = 80}) "
                   "local w = cc.ScrollView:create({width = 10, height = 10}, nil) "
                   "local plain = cc.ScrollView:create() "
                   "return tostring(v:getContainer() ~= nil) .. ' ' .. v:getDirection() .. ' ' .. "
                   "tostring(w:getContainer() ~= nil) .. ' ' .. tostring(plain:isTouchEnabled()) .. ' ' .. "
                   "v:getViewSize().width"));
    // A point alone is the same as a point and false: no animation.
    EXPECT_EQ("-30 -30",
              eval("local v = cc.ScrollView:create({width = 100, height = 100}) v:setContentSize({width = 100, height = 500}) "
                   "v:setContentOffset({x = 0, y = -30}) local a = v:getContentOffset().y "
                   "v:setContentOffset({x = 0, y = 0}, false) v:setContentOffset({x = 0, y = -30}, false) "
                   "return a .. ' ' .. v:getContentOffset().y"));
}

TEST_F(ScrollViewBindingsTest, ScrollViewHandlersReceiveAnEmptyString)
{
    run("v = cc.ScrollView:create({width = 100, height = 100}) v:setContentSize({width = 100, height = 500}) v:setDelegate() "
        "v:registerScriptHandler(function(a) note('scroll[' .. tostring(a) .. ']' .. type(a)) end, 0) "
        "v:setContentOffset({x = 0, y = -10})");
    EXPECT_EQ("scroll[]string", eval("return logged()"));
    // The offset moves to a new value, -20, so a handler that was still registered would add a
    // second entry to the log.
    run("v:unregisterScriptHandler(0) v:setContentOffset({x = 0, y = -20})");
    EXPECT_EQ("scroll[]string", eval("return logged()"));
}

// The check held > 1 shows that the view really took its own hold on kept; without it, equal
// counts before and after would prove nothing. setDelegate runs twice so that replacing an earlier
// delegate is covered too.
TEST_F(ScrollViewBindingsTest, DelegateLeavesTheUserObjectAlone)
{
    // The view's hold on its user object shows in the object's reference count.
    EXPECT_EQ("true", eval("local v = cc.ScrollView:create({width = 100, height = 100}) local kept = cc.Node:create() "
                           "v:setUserObject(kept) local held = kept:getReferenceCount() "
                           "v:setDelegate() v:setDelegate() "
                           "return tostring(held > 1 and kept:getReferenceCount() == held)"));
    EXPECT_EQ("true", eval("local t = cc.TableView:create({width = 100, height = 100}) local kept = cc.Node:create() "
                           "t:setUserObject(kept) local held = kept:getReferenceCount() "
                           "t:setDelegate() t:setDataSource() "
                           "return tostring(held > 1 and kept:getReferenceCount() == held)"));
}

TEST_F(ScrollViewBindingsTest, ScriptDataSourceFillsTheTable)
{
    makeTable("100");
    run("t:setDelegate() "
        "t:registerScriptHandler(function(view, cell) note('recycle ' .. cell:getIdx()) end, 5) "
        "t:registerScriptHandler(function(view) note('scroll ' .. tolua.type(view)) end, 0) "
        "t:reloadData()");
    // 100 cells of 40 make 4000, and the view starts at 200 - 4000 = -3800, which shows heights
    // 3800 to 4000. Cell 99 lies at 3960 to 4000 and is in use; cell 93 lies at 3720 to 3760,
    // below the window, so it has no cell.
    EXPECT_EQ("-3800 99 nil 4000",
              eval("return t:getContentOffset().y .. ' ' .. t:cellAtIndex(99):getIdx() .. ' ' .. "
                   "tostring(t:cellAtIndex(93)) .. ' ' .. t:getContainer():getContentSize().height"));
    // The log is emptied to drop what the reload noted. At -3760 the window covers 3760 to 3960:
    // cell 99 starts at its upper edge and is recycled, while cell 93 ends at its lower edge and
    // is now in use.
    run("log = {} t:setContentOffset({x = 0, y = -3760})");
    EXPECT_EQ("scroll cc.TableView recycle 99", eval("return logged()"));
    EXPECT_EQ("cc.TableViewCell", eval("return tolua.type(t:cellAtIndex(93))"));
}

// A table made bare and sized afterwards gets its data source only from setDataSource.
TEST_F(ScrollViewBindingsTest, ABareTableTakesItsDataSourceFromTheScript)
{
    EXPECT_EQ("true 120",
              eval("local t = cc.TableView:new() t:initWithViewSize({width = 200, height = 200}) "
                   "t:setDataSource() "
                   "t:registerScriptHandler(function(view, idx) return 40, 200 end, 6) "
                   "t:registerScriptHandler(function(view, idx) return cc.TableViewCell:create() end, 7) "
                   "t:registerScriptHandler(function(view) return 3 end, 8) "
                   "t:reloadData() "
                   "return tostring(t:cellAtIndex(2) ~= nil) .. ' ' .. t:getContainer():getContentSize().height"));
}

// Holding the object a slot already holds keeps it: the new hold is taken before the old one goes.
TEST_F(ScrollViewBindingsTest, AnObjectHeldAgainInItsOwnSlotStaysHeld)
{
    using Slot = ExtensionScriptObjects::Slot;
    const int owner = 0;
    bool destroyed = false;
    auto* object = new TrackedRef();
    object->onDestroy = [&destroyed] { destroyed = true; };
    ExtensionScriptObjects::hold(&owner, Slot::DataSource, object);
    // The slot's hold took the count from 1 to 2; this release brings it back to 1 and leaves the
    // slot as the only holder.
    object->release();
    ExtensionScriptObjects::hold(&owner, Slot::DataSource, object);
    ASSERT_FALSE(destroyed) << "the slot's hold was the only one";
    EXPECT_EQ(ExtensionScriptObjects::held(&owner, Slot::DataSource), object);
    EXPECT_EQ(object->getReferenceCount(), 1u);

    ExtensionScriptObjects::hold(&owner, Slot::Delegate, object);
    // The delegate slot raised the count to 2. A null empties the data source slot alone, which
    // brings it back to 1.
    ExtensionScriptObjects::hold(&owner, Slot::DataSource, nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    // Drops what is left under this owner, here the delegate slot's hold, which is the last one.
    ExtensionScriptObjects::forget(&owner);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(ExtensionScriptObjects::held(&owner, Slot::Delegate), nullptr);
}

TEST_F(ScrollViewBindingsTest, SizeHandlerGivesHeightThenWidth)
{
    makeTable("3");
    run("t:registerScriptHandler(function(view, idx) return 50, 300 end, 6) t:reloadData()");
    EXPECT_EQ("150", eval("return t:getContainer():getContentSize().height"));
    // In direction 0 the second value counts: 3 * 300 = 900, where the vertical table gave 3 * 50
    // = 150. With the two values swapped the answers would be 900 first and 150 now.
    run("t:setDirection(0) t:reloadData()");
    EXPECT_EQ("900", eval("return t:getContainer():getContentSize().width"));
}

// A fractional count is cut, 3.7 to 3, while a negative one, NaN and a string give an empty table.
// An answer that is not a table view cell leaves its index empty, even when it is a node. One cell
// handed out for several indexes is used for the first of them alone.
TEST_F(ScrollViewBindingsTest, BadCountsAndCellsRunClean)
{
    const struct
    {
        const char* count;
        const char* cellHandler;
        const char* usedCells;
    } cases[] = {
        {"3.7", "function(view, idx) note(idx) return cc.TableViewCell:create() end", "0 1 2"},
        {"-5", "function(view, idx) return cc.TableViewCell:create() end", ""},
        {"0/0", "function(view, idx) return cc.TableViewCell:create() end", ""},
        {"'many'", "function(view, idx) return cc.TableViewCell:create() end", ""},
        {"3", "function(view, idx) return nil end", ""},
        {"3", "function(view, idx) return 7 end", ""},
        {"3", "function(view, idx) return cc.Node:create() end", ""},
        {"3", "function(view, idx) return cc.Sprite:create() end", ""},
        {"3", "function(view, idx) shared = shared or cc.TableViewCell:create() return shared end", "0"},
    };
    for (const auto& c : cases)
    {
        run("shared = nil log = {}");
        makeTable(c.count);
        // Indexes 0 to 5 go past the largest count used here, so surplus cells would show. The
        // table leaves the scene at the end so that the cases do not pile up in it.
        run(std::string("t:registerScriptHandler(") + c.cellHandler + ", 7) t:reloadData() "
            "local used = {} for i = 0, 5 do if t:cellAtIndex(i) then used[#used + 1] = i end end "
            "usedCells = table.concat(used, ' ') t:removeFromParent()");
        EXPECT_EQ(c.usedCells, eval("return usedCells")) << c.count << " / " << c.cellHandler;
        EXPECT_EQ(std::string::npos, eval("return logged()").find("error")) << eval("return logged()");
    }
}

TEST_F(ScrollViewBindingsTest, AHugeCountIsCappedWithoutAnError)
{
    ::testing::internal::CaptureStdout();
    // 1e12 is far beyond a 32-bit int. The pcall keeps an error from ending the script, and its
    // message is joined to the result below, so a failure shows its text instead of a bare true.
    run("t = cc.TableView:create({width = 200, height = 200}) scene:addChild(t) "
        "t:registerScriptHandler(function(view, idx) return 40, 200 end, 6) "
        "t:registerScriptHandler(function(view, idx) return cc.TableViewCell:create() end, 7) "
        "t:registerScriptHandler(function(view) return 1e12 end, 8) "
        "reloaded, message = pcall(function() t:reloadData() end)");
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ("true", eval("return tostring(reloaded) .. (message or '')"));
    EXPECT_NE(output.find("capped"), std::string::npos) << output;
}

TEST_F(ScrollViewBindingsTest, DataSourceMayReloadOrRemoveTheTable)
{
    makeTable("20");
    // The flag limits the nesting to one level: the inner reload calls this same handler, which
    // would otherwise reload again without end. It is lowered afterwards, so the next call from
    // the outer pass starts another inner reload.
    run("reloading = false "
        "t:registerScriptHandler(function(view, idx) "
        "  if not reloading then reloading = true view:reloadData() reloading = false end "
        "  return cc.TableViewCell:create() end, 7) "
        "t:reloadData()");
    EXPECT_EQ("true", eval("return tostring(t:cellAtIndex(19) ~= nil)"));
    // The table leaves the scene and loses its script global while its own reloadData is still on
    // the stack.
    run("t:registerScriptHandler(function(view, idx) view:removeFromParent() t = nil "
        "  return cc.TableViewCell:create() end, 7) "
        "t:reloadData()");
    endFrame();
    frames(2);
    EXPECT_EQ("0", eval("return #scene:getChildren()"));
    EXPECT_EQ(std::string::npos, eval("return logged()").find("error"));
}

TEST_F(ScrollViewBindingsTest, HandlerOffsetsOutsideTheViewsRangeRegisterNothing)
{
    // Offset 0 is the valid one and shows that registering works at all. Unregistering -21 must do
    // nothing either.
    run("v = cc.ScrollView:create({width = 100, height = 100}) "
        "v:registerScriptHandler(function() end, -21) "
        "v:registerScriptHandler(function() end, 9) "
        "v:registerScriptHandler(function() end, 0) "
        "v:unregisterScriptHandler(-21)");
    // The manager looks handlers up by the native object, so its pointer is taken out of the Lua
    // value. The global v still refers to the view after the pop.
    lua_getglobal(L, "v");
    void* view = tolua_tousertype(L, -1, nullptr);
    lua_pop(L, 1);
    ASSERT_NE(view, nullptr);
    using HandlerType = ScriptHandlerMgr::HandlerType;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    // -21 would have been the node's own event handler, 9 the XMLHttpRequest's type.
    EXPECT_EQ(0, handlers->getObjectHandler(view, HandlerType::Node));
    EXPECT_EQ(0, handlers->getObjectHandler(view, HandlerType::XmlHttpRequestReadyStateChange));
    EXPECT_NE(0, handlers->getObjectHandler(view, HandlerType::ScrollViewScroll));
    run("v:unregisterScriptHandler(0)");
    EXPECT_EQ(0, handlers->getObjectHandler(view, HandlerType::ScrollViewScroll));
}

TEST_F(ScrollViewBindingsTest, NewObjectsAreSafeUnderTheirFunctions)
{
    // No initialiser has run on objects made with new(), so each call must cope with parts that
    // were not set up. The first reloadData runs without a data source, the last one with a data
    // source but no handlers. The script reaches its return only if the calls before it come back,
    // and then reset() must have changed the index from 4 to -1.
    EXPECT_EQ("ok", eval("local v = cc.ScrollView:new() "
                         "v:setContentOffset({x = 1, y = 2}) v:setZoomScale(2) v:setZoomScale(2, true) "
                         "v:updateInset() v:isNodeVisible(cc.Node:create()) v:pause(nil) v:resume(nil) "
                         "v:setContainer(cc.Node:create()) v:getContentOffset() v:setDelegate() "
                         "v:registerScriptHandler(function() end, 0) "
                         "local t = cc.TableView:new() t:reloadData() t:updateCellAtIndex(0) "
                         "t:insertCellAtIndex(0) t:removeCellAtIndex(0) t:dequeueCell() t:_updateContentSize() "
                         "t:scrollViewDidScroll(t) t:setDelegate() t:setDataSource() t:reloadData() "
                         "local c = cc.TableViewCell:new() c:setIdx(4) c:reset() "
                         "return c:getIdx() == -1 and 'ok' or 'bad'"));
}

} // namespace
} // namespace tesmo::test
