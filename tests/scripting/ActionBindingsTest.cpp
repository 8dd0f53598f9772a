// The action classes through module "cc": the generated creators with their conversions,
// the hand-written variadic, curve and call-function creators, and the script's
// call-function action on the real Lua stack.

#include "scripting/ActionScriptTest.h"

#include "actions/CallFunc.h"
#include "core/WeakRef.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaCallFunc.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Adds a look at the native side of script objects: the CallFunc behind a Lua global, and whether
// a handler number still leads to a Lua function. Together they let a test follow a function from
// its action to its release.
class ActionBindingsTest : public ActionScriptTest
{
protected:
    // The native object held by the global of that name.
    CallFunc* callFuncNamed(const char* global)
    {
        // The pointer is borrowed: popping the stack leaves the object to its other holders, and
        // nothing here retains it. A caller that goes past the end of a frame has to be sure that
        // something else keeps the action alive.
        lua_getglobal(L, global);
        CallFunc* action = nullptr;
        luaval_to_object(L, -1, "cc.CallFunc", &action);
        lua_pop(L, 1);
        return action;
    }

    // The lookup pushes what the number refers to, and a released number yields something other
    // than a function. The push is popped again, so the call leaves the Lua stack as it was and
    // can be repeated on the same number before and after a release.
    bool functionIsHeld(int handler)
    {
        toluafix_get_function_by_refid(L, handler);
        const bool held = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return held;
    }
};

// Every row is a Lua chunk whose returned value is compared as text, so several results are often
// joined into one string. Where a row uses count, 0 stands for a creator that gave nothing and 1
// for one that gave an action; "1110", for instance, says that only the last of four calls, the
// one with five arguments, was refused.
TEST_F(ActionBindingsTest, CreatorsAndTheirConversions)
{
    // The name appears only in the failure message; code is run as it stands, so a row needs its
    // own return statement.
    struct Case
    {
        const char* name;
        const char* code;
        const char* expected;
    };
    // Some expected values come from number conversion. An opacity of 300 loses 256 and leaves 44.
    // A tint of -40000 plus 65536 is 25536, and progress 0.001 of that is 25.536, read back as 25.
    // The animation's frames take 1 and 3 units of 0.5, hence a length of 2. Spawns last as long
    // as their longest part, here 2, 2 and 4, joined without spaces to 224, while the chain of
    // three adds 1, 2 and 3 to 6.
    const Case cases[] = {
        {"a sequence of one action pairs it with an extra action",
         "fresh() local s = cc.Sequence:create(cc.MoveBy:create(1, {x = 10, y = 0})) play(s, 0.5, 0.5) "
         "return tolua.type(s) .. ' ' .. s:getDuration() .. ' ' .. at(node)",
         "cc.Sequence 1 10,0"},
        {"three arguments and a table of three give the same chain",
         "local function parts() return cc.MoveBy:create(1, {x = 1, y = 0}), cc.MoveBy:create(2, {x = 0, y = 1}), "
         "cc.DelayTime:create(3) end "
         "local s1, s2 = cc.Sequence:create(parts()), cc.Sequence:create({parts()}) "
         "fresh() play(s1, 1, 2) local p1 = at(node) fresh() play(s2, 1, 2) "
         "return s1:getDuration() .. ' ' .. s2:getDuration() .. ' ' .. p1 .. ' ' .. at(node)",
         "6 6 1,1 1,1"},
        {"spawns from arguments and from a table",
         "local function parts() return cc.MoveBy:create(1, {x = 1, y = 0}), cc.MoveBy:create(2, {x = 0, y = 1}) end "
         "return cc.Spawn:create(parts()):getDuration() .. cc.Spawn:create({parts()}):getDuration() .. "
         "cc.Spawn:create(cc.DelayTime:create(4)):getDuration()",
         "224"},
        {"nothing comes of nothing", "return tostring(cc.Spawn:create({})) .. count(cc.Sequence:create()) .. "
                                     "tostring(cc.Sequence:create(5, nil, 'x'))",
         "nil0nil"},
        {"a speed is no part of a sequence",
         "return cc.Sequence:create(cc.MoveBy:create(1, {x = 1, y = 0}), "
         "cc.Speed:create(cc.MoveBy:create(5, {x = 1, y = 1}), 2)):getDuration()",
         "1"},
        {"a bezier to ends at its third point",
         "fresh() node:setPosition(5, 5) "
         "play(cc.BezierTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 0}, {x = 9, y = 9}}), 1) "
         "return at(node)",
         "2,0"},
        {"too few points or a number among them give nothing",
         "return count(cc.BezierTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}})) .. "
         "count(cc.BezierBy:create(1, {{x = 0, y = 0}, 5, {x = 1, y = 1}})) .. "
         "count(cc.BezierBy:create(1, {{x = 0, y = 0}, {x = 5}, {x = 1, y = 1}}))",
         "001"},
        {"rotate by a number turns in the plane, by a table in 3-D",
         "fresh() play(cc.RotateBy:create(1, 90), 1) local flat = node:getRotationSkewX() .. ',' .. "
         "node:getRotationSkewY() fresh() play(cc.RotateBy:create(1, {x = 0, y = 0, z = 90}), 1) "
         "local r = node:getRotation3D() fresh() play(cc.RotateBy:create(1, '45'), 1) "
         "return flat .. ' ' .. r.x .. ',' .. r.y .. ',' .. r.z .. ' ' .. node:getRotationSkewX()",
         "90,90 0,0,90 45"},
        {"scale to takes 2 to 4 arguments",
         "return count(cc.ScaleTo:create(1, 2)) .. count(cc.ScaleTo:create(1, 2, 3)) .. "
         "count(cc.ScaleBy:create(1, 2, 3, 4)) .. count(cc.ScaleTo:create(1, 2, 3, 4, 5))",
         "1110"},
        {"an opacity of 300 is 44", "fresh() node:setOpacity(255) play(cc.FadeTo:create(1, 300), 1) "
                                    "return node:getOpacity()",
         "44"},
        {"a tint of -40000 keeps its low 16 bits, 25536",
         "fresh() node:setColor({r = 0, g = 0, b = 0}) local tint = cc.TintBy:create(1, -40000, 0, 0) "
         "tint:startWithTarget(node) tint:update(0.001) return node:getColor().r",
         "25"},
        {"a follow without a rectangle, or with a zero one, has no bounds",
         "return tostring(cc.Follow:create(cc.Node:create()):isBoundarySet()) .. "
         "tostring(cc.Follow:create(cc.Node:create(), {x = 0, y = 0, width = 0, height = 0}):isBoundarySet())",
         "falsefalse"},
        {"required actions and nodes: nil gets no call",
         "return count(cc.Speed:create(nil, 2)) .. count(cc.Repeat:create(nil, 2)) .. "
         "count(cc.RepeatForever:create(nil)) .. count(cc.TargetedAction:create(nil, cc.DelayTime:create(1))) .. "
         "count(cc.TargetedAction:create(cc.Node:create(), nil)) .. count(cc.Follow:create(nil)) .. "
         "count(cc.Follow:create(nil, {x = 0, y = 0, width = 1, height = 1}))",
         "0000000"},
        {"an animate needs its animation, and takes the length of the one it is given",
         "local a = cc.Animate:create(cc.Animation:create()) local first = a:getAnimation() a:setAnimation(nil) "
         "local kept = a:getAnimation() == first "
         "local longer = cc.Animation:create({cc.AnimationFrame:create(nil, 1, {}), "
         "cc.AnimationFrame:create(nil, 3, {})}, 0.5) "
         "a:setAnimation(longer) "
         "return count(cc.Animate:create(nil)) .. ' ' .. tostring(kept) .. ' ' .. a:getDuration() .. ' ' .. "
         "tolua.type(cc.FlipX:create(true):reverse())",
         "0 true 2 cc.FlipX"},
        {"remove self cleans up unless told otherwise",
         "local parent = cc.Node:create() fresh() parent:addChild(node) play(cc.RemoveSelf:create(), 0) "
         "local removed = node:getParent() == nil fresh() parent:addChild(node) play(cc.RemoveSelf:create(false)) "
         "return tostring(removed) .. tostring(node:getParent() == nil)",
         "truetrue"},
        {"resuming what pauseAllRunningActions returned resumes exactly those",
         "local m = cc.ActionManager:new() local a, b, c = cc.Node:create(), cc.Node:create(), cc.Node:create() "
         "for _, n in ipairs({a, b, c}) do m:addAction(cc.MoveBy:create(1, {x = 10, y = 0}), n, n == b) end "
         "local paused = m:pauseAllRunningActions() m:update(0) m:update(0.5) m:resumeTargets(paused) "
         "m:update(0) m:update(0.5) "
         "return #paused .. ' ' .. a:getPositionX() .. ' ' .. b:getPositionX() .. ' ' .. c:getPositionX()",
         "2 5 0 5"},
        {"an update from inside an action does nothing",
         "local m = cc.ActionManager:new() local n = cc.Node:create() local seen = 0 "
         "m:addAction(cc.CallFunc:create(function() m:update(1) seen = seen + 1 end), n, false) "
         "m:addAction(cc.MoveBy:create(1, {x = 10, y = 0}), n, false) m:update(0) m:update(0.5) "
         "return seen .. ' ' .. n:getPositionX()",
         "1 5"},
        {"update and step of composites never started, also after setTarget, change nothing",
         "fresh() local function move() return cc.MoveBy:create(1, {x = 10, y = 0}) end "
         "for _, a in ipairs({cc.Sequence:create(move(), move()), cc.Spawn:create(move(), move()), "
         "cc.Repeat:create(move(), 2), cc.TargetedAction:create(node, move())}) do "
         "a:update(0.5) a:step(1) a:setTarget(node) a:update(1) a:step(0) a:step(1) end return at(node)",
         "0,0"},
        {"an endless or absurdly long delay before a function never ends",
         "local calls = 0 for _, d in ipairs({math.huge, 1e30, 1e300}) do fresh() "
         "play(cc.Sequence:create(cc.DelayTime:create(d), cc.CallFunc:create(function() calls = calls + 1 end)), "
         "0.5, 1000) end return calls",
         "0"},
        {"script call-function actions without a handler have no copy",
         "return tostring(cc.CallFunc:create(nil):clone()) .. ' ' .. "
         "tostring(cc.Sequence:create(cc.DelayTime:create(1), cc.CallFunc:create(nil)):clone())",
         "nil nil"},
    };
    // Two of the manager rows need their numbers traced. In the pausing row, b is added already
    // paused, so two nodes come back from pauseAllRunningActions; once resumed, a and c cover half
    // of 10 in 0.5 while b stays at 0. In the row that updates from inside an action, the nested
    // update(1) would have carried the move to its end at 10, yet the position is 5, from the
    // outer 0.5 alone.
    for (const Case& c : cases)
    {
        EXPECT_EQ(eval(c.code), c.expected) << c.name;
        // Ending the frame drains the autorelease pool, so actions and nodes made by one row do
        // not pile up behind the next.
        endFrame();
    }
}

// The script function records what it was really given: the number of arguments, whether the first
// is the node, and whether the second is the very table passed to the creator. "2truetrue"
// therefore means node and table, "1truefalse" the node alone.
TEST_F(ActionBindingsTest, ACallFunctionGetsItsTargetAndTableOnEveryRun)
{
    // These are globals because the cases run as separate chunks, which could not see another
    // chunk's locals.
    run("calls = {} tbl = {k = 1} "
        "function f(...) local n, t = ... calls[#calls + 1] = select('#', ...) .. tostring(n == node) .. "
        "tostring(t == tbl) end");
    // The action and its time steps are both Lua source; dts is pasted into the argument list of
    // play, so it has to be a comma-separated list.
    struct Case
    {
        const char* name;
        const char* action;
        const char* dts;
        const char* expected;
    };
    // The repeats ask for three runs but get two steps, hence two records: one call per step, with
    // the table still there on the second. The endless sequence waits 1 before each call, so three
    // steps of 1 give three. A string or nil as extra value is not passed on, which leaves one
    // argument.
    const Case cases[] = {
        {"in a repeat, with a table", "cc.Repeat:create(cc.CallFunc:create(f, tbl), 3)", "0.1, 0.1",
         "2truetrue 2truetrue"},
        {"repeated forever, with a table",
         "cc.RepeatForever:create(cc.Sequence:create(cc.DelayTime:create(1), cc.CallFunc:create(f, tbl)))",
         "1, 1, 1", "2truetrue 2truetrue 2truetrue"},
        {"with a string", "cc.Repeat:create(cc.CallFunc:create(f, 'x'), 3)", "0.1, 0.1", "1truefalse 1truefalse"},
        {"with nil", "cc.CallFunc:create(f, nil)", "0.1", "1truefalse"},
    };
    for (const Case& c : cases)
    {
        // Without this the records of the previous case would stand in front of the new ones.
        run("calls = {}");
        // Actions are taken off the node before the records are joined, since the unfinished
        // repeats and the endless one would otherwise stay on the manager. The leading std::string
        // is needed because two character pointers cannot be added.
        EXPECT_EQ(eval(std::string("fresh() play(") + c.action + ", " + c.dts +
                       ") manager:removeAllActionsFromTarget(node) return table.concat(calls, ' ')"),
                  c.expected)
            << c.name;
        endFrame();
    }
}

TEST_F(ActionBindingsTest, ACopyCallsTheFunctionThroughItsOwnHandler)
{
    // Only the copy is retained. The original is left to the autorelease pool, so that the end of
    // the frame below frees one and keeps the other.
    run("hits = 0 original = cc.CallFunc:create(function() hits = hits + 1 end) "
        "copy = original:clone() copy:retain()");
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const Ref* original = callFuncNamed("original");
    const Ref* copy = callFuncNamed("copy");
    // Both numbers are read while both actions live. After the frame ends, the pointer to the
    // original must not be used any more, but its handler number can still be looked up.
    const int originalHandler = handlers->getObjectHandler(original, ScriptHandlerMgr::HandlerType::CallFunc);
    const int copyHandler = handlers->getObjectHandler(copy, ScriptHandlerMgr::HandlerType::CallFunc);
    EXPECT_NE(originalHandler, 0);
    EXPECT_NE(copyHandler, 0);
    EXPECT_NE(originalHandler, copyHandler);

    endFrame(); // the original dies
    EXPECT_FALSE(functionIsHeld(originalHandler));
    // One hit shows that the copy's own reference kept the function alive. The script gives back
    // the reference it took with retain in the same chunk.
    EXPECT_EQ(eval("copy:execute() copy:release() return hits"), "1");
}

TEST_F(ActionBindingsTest, ANativeCopyThatNeverReachesAScriptReleasesItsFunction)
{
    // The function adds k = 2 for each call, so the total tells the runs apart: 2 after the
    // copy's, 4 after the original's. Retaining the original carries it past the end of the frame.
    run("hits = 0 held = cc.CallFunc:create(function(n, t) hits = hits + t.k end, {k = 2}) held:retain()");
    CallFunc* held = callFuncNamed("held");
    CallFunc* copy = held->clone();
    ASSERT_NE(copy, nullptr);
    // The copy is made and used from C++ only and never becomes a Lua value, so no script-side
    // cleanup can be what releases its handler.
    const int copyHandler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(static_cast<Ref*>(copy), ScriptHandlerMgr::HandlerType::CallFunc);
    EXPECT_TRUE(functionIsHeld(copyHandler));
    copy->execute();
    // Nobody retained the copy, so draining the pool here frees it, and its handler has to go with
    // it.
    endFrame();
    EXPECT_FALSE(functionIsHeld(copyHandler));
    // The extra value outlives the copy while the original still holds it.
    EXPECT_EQ(eval("held:execute() held:release() return hits"), "4");
}

TEST_F(ActionBindingsTest, AScriptCallFunctionWithoutCallableActsAsAPlainOne)
{
    // Reaches the case without a handler straight from C++: execute must return quietly and clone
    // must give null, as the script rows with cc.CallFunc:create(nil) expect.
    LuaCallFunc* action = LuaCallFunc::create(nullptr);
    action->execute();
    EXPECT_EQ(action->clone(), nullptr);
}

// Works in two chunks with the end of a frame between them. The first starts one action per maker
// on a new target and retains only the action; the second uses the actions after the pool has let
// go of the targets. The list of started actions is global to last from one chunk to the other.
// ProgressTo gets a ProgressTimer as its target, where the others take a plain node.
TEST_F(ActionBindingsTest, EveryActionHoldsItsTargetFromStartToStop)
{
    // Started on a node only the autorelease pool holds, which the end of the frame drains.
    run(R"(
local function node() return cc.Node:create() end
local makers = {
    {node, function() return cc.MoveBy:create(1, {x = 10, y = 0}) end},
    {node, function() return cc.Sequence:create(cc.MoveBy:create(0.1, {x = 1, y = 0}), cc.RotateBy:create(1, 90)) end},
    {node, function() return cc.Spawn:create(cc.ScaleTo:create(1, 2), cc.FadeTo:create(1, 0)) end},
    {node, function() return cc.Repeat:create(cc.MoveBy:create(0.25, {x = 1, y = 0}), 4) end},
    {node, function() return cc.RepeatForever:create(cc.TintBy:create(0.1, 10, 10, 10)) end},
    {node, function() return cc.Speed:create(cc.JumpBy:create(1, {x = 5, y = 0}, 3, 2), 2) end},
    {node, function() return cc.EaseIn:create(cc.SkewTo:create(1, 3, 4), 2) end},
    {node, function() return cc.BezierBy:create(1, {{x = 1, y = 1}, {x = 2, y = 2}, {x = 3, y = 0}}):reverse() end},
    {node, function() return cc.TargetedAction:create(cc.Node:create(), cc.Blink:create(1, 3)) end},
    {node, function() return cc.Follow:create(cc.Node:create()) end},
    {node, function() return cc.CallFunc:create(function() end) end},
    {node, function() return cc.Place:create({x = 3, y = 4}) end},
    {node, function() return cc.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0) end},
    {function() return cc.ProgressTimer:create(cc.Sprite:create()) end, function() return cc.ProgressTo:create(1, 50) end},
}
started = {}
for i, maker in ipairs(makers) do
    local target, action = maker[1](), maker[2]()
    assert(action ~= nil and target ~= nil, i)
    action:retain()
    action:startWithTarget(target)
    started[i] = action
end
)");
    // From here on, a started action's own reference is what keeps its target alive; an action
    // that merely stored the pointer would be left with a freed node.
    endFrame();
    // The script retains each target before calling stop, so that its reference count can still be
    // read afterwards: 1 means that the action gave its reference back. Failures are collected
    // with the maker's index instead of stopping at the first, and an empty string means there
    // were none.
    EXPECT_EQ("", eval(R"(
local faults = {}
for i, action in ipairs(started) do
    action:update(0.5) action:step(0.1) action:step(0.1)
    local target = action:getTarget()
    if target == nil or action:getOriginalTarget() ~= target then
        faults[#faults + 1] = i .. ': target lost'
    else
        target:retain()
        action:stop()
        -- Only this script's reference is left: stop let go of the node.
        if target:getReferenceCount() ~= 1 or action:getTarget() ~= nil then
            faults[#faults + 1] = i .. ': held after stop ' .. target:getReferenceCount()
        end
        target:release()
    end
    action:release()
end
started = nil
return table.concat(faults, '; ')
)"));
}

// Stopping clears the action's target, as the test above checks, so the manager has to find and
// remove the action without it. The count goes from 1 to 0; an entry left behind would still read
// 1.
TEST_F(ActionBindingsTest, AnActionAScriptStoppedStillLeavesItsManager)
{
    EXPECT_EQ("1 0", eval("fresh() local a = cc.RepeatForever:create(move()) manager:addAction(a, node, false) "
                          "local before = manager:getNumberOfRunningActionsInTarget(node) "
                          "a:stop() manager:removeAction(a) "
                          "return before .. ' ' .. manager:getNumberOfRunningActionsInTarget(node)"));
}

// The first part runs 5 durations x 3 counts x 3 steps, 45 combinations, and compares positions
// exactly, so rounding left over at a run boundary fails. Its limit of 10000 steps only ends a
// repeat that never finishes; the longest, 7 x 1.1 at 1/60, needs about 462. In the second part,
// the third step reaches 1.2: one full run of 90 plus 0.2 x 90 = 18 gives 108. The eighth would
// reach 3.2 and stops at 270. In the last part, a step of 0.4 spans two runs of 0.2.
TEST_F(ActionBindingsTest, RepeatRunsExactlyItsCountAndOnlyForward)
{
    // Every combination: the last position is exactly count x offset, no step moves back.
    EXPECT_EQ("", eval(R"(
local faults = {}
for _, duration in ipairs({0.1, 0.2, 0.3, 0.7, 1.1}) do
    for _, times in ipairs({3, 6, 7}) do
        for _, dt in ipairs({1 / 60, 1 / 30, 0.4}) do
            fresh()
            play(cc.Repeat:create(cc.MoveBy:create(duration, {x = 10, y = 0}), times))
            local last, backwards, steps = 0, false, 0
            while manager:getNumberOfRunningActionsInTarget(node) > 0 and steps < 10000 do
                manager:update(dt)
                steps = steps + 1
                local x = node:getPositionX()
                backwards = backwards or x < last
                last = x
            end
            if last ~= times * 10 or backwards then
                faults[#faults + 1] = duration .. ' x ' .. times .. ' by ' .. dt .. ': ' .. last ..
                    (backwards and ' backwards' or '')
            end
        end
    end
end
return table.concat(faults, '; ')
)"));
    // Across run boundaries the inner move gets its own progress.
    EXPECT_EQ("36 72 108 144 180 216 252 270",
              eval("fresh() play(cc.Repeat:create(cc.MoveBy:create(1, {x = 90, y = 0}), 3)) local xs = {} "
                   "for i = 1, 8 do manager:update(0.4) xs[i] = string.format('%g', node:getPositionX()) end "
                   "return table.concat(xs, ' ')"));
    // A repeated sequence ending in a call makes exactly the count of calls.
    EXPECT_EQ("3 3 3", eval(R"(
local counts = {}
for _, dt in ipairs({1 / 60, 1 / 30, 0.4}) do
    local calls = 0
    fresh()
    play(cc.Repeat:create(cc.Sequence:create(cc.DelayTime:create(0.2), cc.CallFunc:create(function() calls = calls + 1 end)), 3))
    for i = 1, 100 do manager:update(dt) end
    counts[#counts + 1] = calls
end
return table.concat(counts, ' ')
)"));
}

TEST_F(ActionBindingsTest, ANegativeDurationReachesItsEndAtTheFirstStep)
{
    // The four results are the calls made after a negative delay, the length that delay reports,
    // the x position after one step of 0.1, and whether the move is done. The move is stepped by
    // hand without a manager, so the script also has to stop it. The pattern keeps the part of the
    // position before the comma.
    EXPECT_EQ("1 0 10 true", eval("local calls = 0 fresh() "
                                  "play(cc.Sequence:create(cc.DelayTime:create(-0.1), "
                                  "cc.CallFunc:create(function() calls = calls + 1 end))) "
                                  "local delay = cc.DelayTime:create(-0.1) "
                                  "local m = cc.MoveBy:create(-1, {x = 10, y = 0}) m:retain() "
                                  "m:startWithTarget(fresh()) m:step(0.1) "
                                  "local result = calls .. ' ' .. delay:getDuration() .. ' ' .. at(node):match('^[^,]*') "
                                  ".. ' ' .. tostring(m:isDone()) m:stop() m:release() return result"));
}

// A node and the manager it holds as its own hold each other through the node's actions; the
// Director's end lets the pair go, also where the manager was the Director's own when the node
// took it and was replaced afterwards, or ran the node's actions before the node took it.
class NodeHoldingItsManagerTest : public ActionBindingsTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NodeHoldingItsManagerTest, ANodeAndItsOwnManagerAreFreedWhenTheDirectorEnds)
{
    // Each script has to leave its manager in the global own and its node in scene; the lines
    // below read both by those names.
    run(GetParam());
    lua_getglobal(L, "own");
    // Weak references keep nothing alive and read null once the object is gone, so they can watch
    // both objects without disturbing the result.
    WeakRef<Ref> manager = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
    lua_getglobal(L, "scene");
    WeakRef<Ref> scene = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 2);
    // Clears the script's globals and then drains the pool, so that the actions, the node and the
    // manager are left to hold one another.
    run("own, scene = nil, nil");
    endFrame();
    // The scene must still be alive at this point. Had it died already, there would be no cycle
    // and the checks at the end would pass without testing anything.
    ASSERT_NE(scene.get(), nullptr);
    // The end is carried out by the next pass of the main loop, so the checks have to wait for
    // that pass.
    director->end();
    director->mainLoop();
    EXPECT_EQ(scene.get(), nullptr);
    EXPECT_EQ(manager.get(), nullptr);
}

// In the second script the scene is never given a manager explicitly: it takes the Director's at
// creation, and the Director then gets its earlier one back. The Director's current manager
// therefore no longer leads to the pair that has to be freed.
INSTANTIATE_TEST_SUITE_P(
    Managers, NodeHoldingItsManagerTest,
    ::testing::Values("own = cc.ActionManager:new() scene = cc.Scene:create() scene:setActionManager(own) "
                      "own:addAction(cc.MoveBy:create(1, {x = 1, y = 1}), scene, false)",
                      "local director = cc.Director:getInstance() local before = director:getActionManager() "
                      "own = cc.ActionManager:new() director:setActionManager(own) "
                      "scene = cc.Scene:create() scene:runAction(cc.MoveBy:create(1, {x = 1, y = 1})) "
                      "director:setActionManager(before)",
                      "own = cc.ActionManager:new() scene = cc.Scene:create() "
                      "own:addAction(cc.MoveBy:create(1, {x = 1, y = 1}), scene, false) scene:setActionManager(own)"));

// A chain of 20000 sequences leaves about 209 bytes of a 4 MiB stack for each level, so running,
// copying, reversing or freeing it by one nested call per level would be likely to overflow.
TEST_F(ActionBindingsTest, SequencesNestedByHandAsDeepAsAScriptLikesRunCopyAndFree)
{
    runOnSmallStack(4 * 1024 * 1024,
                    [this]
                    {
                        // The added delays have length 0, so the whole chain still lasts 1 and the
                        // first play leaves it at 0.75. The copy and the reversed chain are
                        // globals, which keeps them alive until they are cleared below.
                        run("fresh() local s = cc.MoveBy:create(1, {x = 1, y = 0}) "
                            "for i = 1, 20000 do s = cc.Sequence:create(s, cc.DelayTime:create(0)) end "
                            "copy, reversed = s:clone(), s:reverse() "
                            "play(s, 0.5, 0.25) play(cc.Sequence:create(s:clone(), s), 0.5)");
                        // The second play moves time on by 0.5, to 1.25 for the first chain, which
                        // ends it. The sequence of two chains lasts 2 and is the one still
                        // running.
                        EXPECT_EQ("1", eval("return manager:getNumberOfRunningActionsInTarget(node)"));
                        run("manager:removeAllActions() copy, reversed = nil, nil");
                        // The frame is ended inside the lambda so that the deep chains are also
                        // freed on the small stack; after it returns, that would no longer be
                        // tested.
                        endFrame();
                    });
}

} // namespace
} // namespace tesmo::test
