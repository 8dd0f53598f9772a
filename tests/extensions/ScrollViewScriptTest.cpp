// Scroll and zoom handlers of script views that remove their own view, on each road that calls
// them: the fling's timer, a pinch's touches and a script's own call.

#include "platform/GLViewProtocol.h"
#include "scripting/ScriptedViewTest.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class ScrollViewScriptTest : public ScriptedViewTest
{
protected:
    ScrollViewScriptTest()
        : ScriptedViewTest("tesmo-scroll-view-script",
                           "log = {} function note(entry) log[#log + 1] = tostring(entry) end "
                           "function logged() local text = table.concat(log, ' ') log = {} return text end "
                           "function __G__TRACKBACK__(message) note('error: ' .. tostring(message)) end "
                           "scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)")
    {
    }

    void SetUp() override
    {
        ScriptedViewTest::SetUp();
        // The prelude's scene is switched in by the second pass.
        pass();
    }

    void TearDown() override
    {
        liftTouches(1, 2);
        ScriptedViewTest::TearDown();
    }

    // x and y in GL points, y up.
    void touch(void (GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), intptr_t id,
               float x, float y)
    {
        const float viewY = kHeight - y;
        (view->*phase)(1, &id, &x, &viewY);
    }

    // One finger from (200, 200) up by 90 points in three moves, then released: a fling.
    void fling()
    {
        touch(&GLViewProtocol::handleTouchesBegin, 1, 200.0f, 200.0f);
        for (float y = 230.0f; y <= 290.0f; y += 30.0f)
            touch(&GLViewProtocol::handleTouchesMove, 1, 200.0f, y);
        run("armed = true");
        touch(&GLViewProtocol::handleTouchesEnd, 1, 200.0f, 290.0f);
    }

    // Two fingers on one row, then spread apart.
    void pinch()
    {
        run("armed = true");
        touch(&GLViewProtocol::handleTouchesBegin, 1, 180.0f, 200.0f);
        touch(&GLViewProtocol::handleTouchesBegin, 2, 220.0f, 200.0f);
        touch(&GLViewProtocol::handleTouchesMove, 2, 260.0f, 200.0f);
        touch(&GLViewProtocol::handleTouchesEnd, 1, 180.0f, 200.0f);
        touch(&GLViewProtocol::handleTouchesEnd, 2, 260.0f, 200.0f);
    }
};

TEST_F(ScrollViewScriptTest, HandlersMayRemoveTheirOwnViewOnEveryRoad)
{
    const char* const scrollView = "v = cc.ScrollView:create({width = 200, height = 200}) v:setDirection(2) "
                                   "v:setContentSize({width = 2000, height = 2000}) ";
    const char* const tableView = "v = cc.TableView:create({width = 200, height = 200}) "
                                  "v:registerScriptHandler(function() return 40, 200 end, 6) "
                                  "v:registerScriptHandler(function(t) return t:dequeueCell() or "
                                  "  cc.TableViewCell:create() end, 7) "
                                  "v:registerScriptHandler(function() return 100 end, 8) v:reloadData() ";
    enum class Road
    {
        Fling,
        Pinch,
        Code,
    };
    const struct
    {
        const char* name;
        const char* make;
        int handlerOffset;
        Road road;
        const char* code;
    } cases[] = {
        {"scroll view fling", scrollView, 0, Road::Fling, ""},
        {"table view fling", tableView, 0, Road::Fling, ""},
        {"scroll view pinch", scrollView, 1, Road::Pinch, ""},
        {"scroll view zoom from a script", scrollView, 1, Road::Code, "armed = true v:setZoomScale(2)"},
        // Removed when the animated move arrives, by its last step.
        {"animated offset", tableView, 0, Road::Code,
         "armed = function() return v:getContentOffset().y > -501 end "
         "v:setContentOffset({x = 0, y = -500}, true)"},
    };
    for (const auto& c : cases)
    {
        run(std::string("armed = false ") + c.make +
            "v:setPosition(100, 100) v:setContentOffset({x = 0, y = -900}) scene:addChild(v) "
            "v:setDelegate() v:registerScriptHandler(function() "
            "  if armed == true or (armed and armed()) then armed = false v:removeFromParent() v = nil note('removed') end end, " +
            std::to_string(c.handlerOffset) + ")");
        // The view leaves the autorelease pool, and the scene alone holds it.
        pass();
        if (c.road == Road::Fling)
            fling();
        else if (c.road == Road::Pinch)
            pinch();
        else
            run(c.code);
        for (int i = 0; i < 30; ++i)
            pass();
        EXPECT_EQ("removed", eval("return logged()")) << c.name;
        EXPECT_EQ("0", eval("return tostring(#scene:getChildren())")) << c.name;
    }
}

} // namespace
} // namespace tesmo::test
