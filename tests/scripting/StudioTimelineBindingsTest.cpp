/*
 * Drives the timeline classes of module "ccs" with short Lua chunks and compares their results as
 * text. The first tests cover the class tables, the values that frames and timelines give back,
 * and calls that match no form; the later ones cover shared readers and event handlers. Objects
 * pass from one chunk to the next through Lua globals, and an action or node needed that long is
 * retained by the script and released at the end. The node reader and the action cache are shared
 * by the whole process, so the fixture destroys both before and after each test.
 */
#include "scripting/BindingTestSupport.h"

#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/NodeReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

class StudioTimelineBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // Clears what an earlier test from elsewhere in the same program may have left in the
        // shared objects, such as a JSON path.
        studio::timeline::NodeReader::destroyInstance();
        studio::timeline::ActionTimelineCache::destroyInstance();
    }
    void TearDown() override
    {
        // Readers made with NodeReader:new() belong to the Lua collector. Collecting here deletes
        // the dropped ones while the Lua state still runs; the base TearDown therefore has to come
        // last.
        run("collectgarbage() collectgarbage()");
        studio::timeline::NodeReader::destroyInstance();
        studio::timeline::ActionTimelineCache::destroyInstance();
        BindingTest::TearDown();
    }
};

TEST_F(StudioTimelineBindings, EachClassHoldsExactlyItsFunctions)
{
    // Spliced into a Lua table constructor further down, which is why the names carry their own
    // quotes.
    const char* frameKinds = "'VisibleFrame', 'TextureFrame', 'RotationFrame', 'SkewFrame', 'RotationSkewFrame', "
                             "'PositionFrame', 'ScaleFrame', 'AnchorPointFrame', 'InnerActionFrame', 'ColorFrame', "
                             "'EventFrame', 'ZOrderFrame'";
    // Each text must list its names in sorted order with single spaces, because it is compared as
    // a whole with the joined output of table.sort. Only a class's own functions belong here:
    // RotationSkewFrame has just create and new, as its skew accessors come from SkewFrame.
    const std::vector<std::pair<std::string, std::string>> classes = {
        {"Frame", "apply clone getFrameIndex getNode getTimeline isTween setFrameIndex setNode setTimeline setTween"},
        {"VisibleFrame", "create isVisible new setVisible"},
        {"TextureFrame", "create getTextureName new setNode setTextureName"},
        {"RotationFrame", "create getRotation new setRotation"},
        {"SkewFrame", "create getSkewX getSkewY new setSkewX setSkewY"},
        {"RotationSkewFrame", "create new"},
        {"PositionFrame", "create getPosition getX getY new setPosition setX setY"},
        {"ScaleFrame", "create getScaleX getScaleY new setScale setScaleX setScaleY"},
        {"AnchorPointFrame", "create getAnchorPoint new setAnchorPoint"},
        {"InnerActionFrame", "create getInnerActionType getStartFrameIndex new setInnerActionType setStartFrameIndex"},
        {"ColorFrame", "create getAlpha getColor new setAlpha setColor"},
        {"EventFrame", "create getEvent new setEvent"},
        {"ZOrderFrame", "create getZOrder new setZOrder"},
        {"Timeline", "addFrame clone create getActionTag getActionTimeline getFrames getNode gotoFrame insertFrame new "
                     "removeFrame setActionTag setActionTimeline setNode stepToFrame"},
        {"ActionTimelineData", "create getActionTag setActionTag"},
        {"ActionTimeline", "addTimeline clearFrameEventCallFunc create getCurrentFrame getDuration getEndFrame "
                           "getStartFrame getTimeSpeed getTimelines gotoFrameAndPause gotoFrameAndPlay init isPlaying "
                           "new pause removeTimeline resume setCurrentFrame setDuration setFrameEventCallFunc "
                           "setTimeSpeed"},
        {"NodeReader", "createNode destroyInstance getInstance getJsonPath init isRecordJsonPath loadNodeWithContent "
                       "loadNodeWithFile new purge setJsonPath setRecordJsonPath"},
        {"ActionTimelineCache", "createAction destroyInstance getInstance init loadAnimationActionWithContent "
                                "loadAnimationActionWithFile purge removeAction"},
    };
    for (const auto& [name, functions] : classes)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(eval("local t = {} for k, v in pairs(ccs." + name +
                       ") do if type(v) == 'function' and k:sub(1, 1) ~= '_' and k:sub(1, 1) ~= '.' then "
                       "t[#t + 1] = k end end table.sort(t) return table.concat(t, ' ')"),
                  functions);
    }
    // The loop returns the first kind whose base is wrong, so a failure prints that name instead
    // of a bare false. RotationSkewFrame is the one kind that sits under SkewFrame and not
    // directly under Frame.
    EXPECT_EQ(eval(std::string("for _, kind in ipairs({") + frameKinds +
                   "}) do if getmetatable(ccs[kind]) ~= (kind == 'RotationSkewFrame' and ccs.SkewFrame or ccs.Frame) "
                   "then return kind end end return getmetatable(ccs.ActionTimeline) == cc.Action and "
                   "getmetatable(ccs.Timeline) == cc.Ref"),
              "true");
}

TEST_F(StudioTimelineBindings, FramesAndTimelinesReachScriptsUnderTheirOwnKinds)
{
    // The timeline hands its frames out as a Lua table counted from 1. A frame must come back as
    // ccs.PositionFrame, both from that table and from clone, and not as the general ccs.Frame.
    EXPECT_EQ(eval("local t = ccs.Timeline:create() local f = ccs.PositionFrame:create() t:addFrame(f) "
                   "return tolua.type(t:getFrames()[1]) .. ' ' .. tolua.type(f:clone()) .. ' ' .. "
                   "tolua.type(f:getTimeline()) .. ' ' .. #ccs.Timeline:new():getFrames() .. ' ' .. "
                   "#ccs.ActionTimeline:create():getTimelines() .. ' ' .. type(ccs.ActionTimeline:new():getTimelines())"),
              "ccs.PositionFrame ccs.PositionFrame ccs.Timeline 0 0 table");
    // Alpha is kept in 8 bits, so 300 wraps to 300 - 256 = 44. One argument to setScale sets both
    // axes, and setX(5) replaces x while leaving the y of 2 alone.
    EXPECT_EQ(eval("local c = ccs.ColorFrame:create() c:setAlpha(300) local s = ccs.ScaleFrame:new() s:setScale(2) "
                   "local p = ccs.PositionFrame:create() p:setPosition({x = 1, y = 2}) p:setX(5) "
                   "return c:getAlpha() .. ' ' .. s:getScaleX() .. ' ' .. s:getScaleY() .. ' ' .. "
                   "p:getPosition().x .. ' ' .. p:getPosition().y"),
              "44 2 2 5 2");
}

TEST_F(StudioTimelineBindings, CallsOfNoFormGiveNothingAndChangeNothing)
{
    // n adds up the result counts of four refused calls; since no count is negative, 0 means that
    // each returned nothing. The index 99 lies beyond the empty timeline and inserts nothing, as
    // do the nil frames. isPlaying stays false because neither refused gotoFrameAndPlay started
    // the action.
    EXPECT_EQ(eval("local a = ccs.ActionTimeline:create() a:setDuration(10) "
                   "local n = select('#', a:gotoFrameAndPlay(1, 2, 3, true, 5)) + select('#', a:gotoFrameAndPlay(0, 'yes')) "
                   "local t = ccs.Timeline:create() local f = ccs.RotationFrame:create() "
                   "n = n + select('#', t:insertFrame(f, 'x')) t:insertFrame(f, 99) t:addFrame(nil) t:insertFrame(nil, 0) "
                   "a:addTimeline(nil) a:removeTimeline(nil) "
                   "n = n + select('#', ccs.ActionTimelineData:create()) "
                   "return n .. ' ' .. tostring(a:isPlaying()) .. ' ' .. #t:getFrames() .. ' ' .. #a:getTimelines() .. ' ' .. "
                   "ccs.ActionTimelineData:create(7):getActionTag()"),
              "0 false 0 0 7");
}

TEST_F(StudioTimelineBindings, SharedReadersAndOwnReaders)
{
    // Destroying the shared reader must not touch the script's own one, which keeps 'own/'. The
    // old shared handle then gives an empty path instead of 'shared/'; it has to be a string,
    // since joining nil would raise an error. The old cache handle still works too: a file that
    // does not exist yields an action without timelines.
    EXPECT_EQ(eval("local shared = ccs.NodeReader:getInstance() "
                   "local same = rawequal(shared, ccs.NodeReader:getInstance()) "
                   "local own = ccs.NodeReader:new() own:setJsonPath('own/') shared:setJsonPath('shared/') "
                   "ccs.NodeReader:destroyInstance() "
                   "local cache = ccs.ActionTimelineCache:getInstance() "
                   "local sameCache = rawequal(cache, ccs.ActionTimelineCache:getInstance()) "
                   "ccs.ActionTimelineCache:destroyInstance() "
                   "local empty = #cache:createAction('none.json'):getTimelines() "
                   "return tostring(same) .. ' ' .. tostring(sameCache) .. ' ' .. tostring(own ~= shared) .. ' [' .. "
                   "shared:getJsonPath() .. '] ' .. own:getJsonPath() .. ' ' .. empty"),
              "true true true [] own/ 0");
    // Dropped, the script's own reader is deleted by its collector; a handle forged to the type
    // reaches nothing.
    run("for i = 1, 20 do local r = ccs.NodeReader:new() r:setRecordJsonPath(false) end "
        "collectgarbage() collectgarbage()");
    // With the swapped metatable, Lua finds getJsonPath on what is really a node. The binding has
    // to notice that the object is no reader, or it would use the node's memory as one.
    EXPECT_EQ(eval("local forged = cc.Node:create() debug.setmetatable(forged, ccs.NodeReader) "
                   "return select('#', forged:getJsonPath())"),
              "0");
}

TEST_F(StudioTimelineBindings, FrameEventFunctionsGetTheEventFrameAndReplaceEachOther)
{
    // The action is retained because a later chunk reads and releases it. Jumping to frame 3 fires
    // the event at once, so heard is filled without a single step. One entry, with no 'first' in
    // it, shows that the second function replaced the first.
    run("act = ccs.ActionTimeline:create() act:retain() act:setDuration(20) "
        "local t = ccs.Timeline:create() local f = ccs.EventFrame:create() f:setEvent('boom') f:setFrameIndex(3) "
        "t:addFrame(f) act:addTimeline(t) heard = {} "
        "act:setFrameEventCallFunc(function(frame) heard[#heard + 1] = 'first' end) "
        "act:setFrameEventCallFunc(function(frame) heard[#heard + 1] = tolua.type(frame) .. ':' .. frame:getEvent() end) "
        "act:gotoFrameAndPlay(3, false)");
    EXPECT_EQ(eval("local text = table.concat(heard, ' ') act:release() return text"), "ccs.EventFrame:boom");
}

TEST_F(StudioTimelineBindings, HandlersMayRemoveTheirTimelineOrRootOrReplaceThemselves)
{
    // The timelines find the child through action tag 1, which its ActionTimelineData also
    // carries. Each handler then pulls away something in use: e2 removes the timeline it came
    // from, so e4 never fires; e6 gives up the script's hold on the root; e8 replaces the running
    // function. The collectgarbage calls make a reference dropped too early show up immediately.
    // Since e8 replaces the function in the first pass, root:release() runs just once.
    run(R"(
        root = cc.Node:create() root:retain() runner = root
        local child = cc.Node:create() child:setUserObject(ccs.ActionTimelineData:create(1)) root:addChild(child)
        act = ccs.ActionTimeline:create() act:retain() act:setDuration(30)
        local function eventsAt(...)
            local t = ccs.Timeline:create() t:setActionTag(1)
            for _, index in ipairs({...}) do
                local f = ccs.EventFrame:create() f:setFrameIndex(index) f:setEvent('e' .. index) t:addFrame(f)
            end
            act:addTimeline(t)
            return t
        end
        local first = eventsAt(2, 4)
        eventsAt(6)
        eventsAt(8)
        count = 0
        act:setFrameEventCallFunc(function(frame)
            count = count + 1
            local event = frame:getEvent()
            if event == 'e2' then act:removeTimeline(first) first = nil collectgarbage() end
            if event == 'e6' then root:release() root = nil collectgarbage() end
            if event == 'e8' then act:setFrameEventCallFunc(function() count = count + 100 end) collectgarbage() end
        end)
        root:runAction(act)
        act:gotoFrameAndPlay(0, true)
    )");
    // Ending the frame drops the references that create left behind, so the script's retain on the
    // root is a real hold for e6 to give up.
    endFrame();
    // Passes show frames 0 to 30: e2 fires once, then e6 and e8 each pass, e8 replacing the function.
    run("for i = 1, 68 do act:step(1 / 60) collectgarbage() end");
    // The first pass counts e2, e6 and e8, making 3. After that each event adds 100: e6 and e8 of
    // the second pass make 203, and e6 of the third makes 303. A pass has 31 frames and 68 = 2 *
    // 31 + 6, so the steps stop before the third e8, which would give 403.
    EXPECT_EQ(eval("return count"), "303");
    // The action manager still runs the action on the released root.
    run("runner:stopAllActions() act:release()");
}

} // namespace
} // namespace tesmo::test
