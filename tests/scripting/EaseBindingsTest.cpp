// The ease, camera, tween, spline and progress actions through module "cc", on the real Lua stack.

#include "scripting/ActionScriptTest.h"

#include "renderer/ProgressTimer.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Creates actions from Lua, plays them on a node and compares the text each snippet returns. Both
// tests are tables of name, script and expected answer, run in order on one Lua state with the
// frame ended after each row. The snippets lean on helpers the base fixture supplies, among them
// fresh, play, at and count. Globals such as node and timer persist from row to row, so the order
// matters in the second table: its later rows move the same timer, whose final percentage is
// checked after the loop.
class EaseBindingsTest : public ActionScriptTest
{
};

TEST_F(EaseBindingsTest, ScriptsEaseCameraAndTween)
{
    // The name labels a failure, the code is a whole Lua chunk that returns text, and the expected
    // text must match exactly.
    struct Case
    {
        const char* name;
        const char* code;
        const char* expected;
    };
    // Some answers can be worked out. The digits 0.30000001192092896 are 0.3 stored as a float and
    // printed as a double. The bezier ease has values 0, 1, 1, 1 and is halfway after 1 of 2
    // seconds: 0.375 + 0.375 + 0.125 = 0.875, so a move of 100 stands at 87.5. A half turn makes
    // the x and z diagonal entries of the matrix, m[1] and m[11], the cosine of 180 degrees, -1.
    // In "000001" five calls make nothing and the last falls back on its default period.
    const Case cases[] = {
        {"the elastic period defaults to the single-precision 0.3",
         "return exact(cc.EaseElasticIn:create(move()):getPeriod()) .. ' ' .. "
         "exact(cc.EaseElasticIn:create(move(), 0.3):getPeriod())",
         "0.30000001192092896 0.30000001192092896"},
        {"a rate reads back at single precision",
         "local e = cc.EaseIn:create(move(), 2) e:setRate(0.1) return exact(e:getRate())", "0.10000000149011612"},
        {"a wrong count, a table or nil for the action make nothing",
         "return count(cc.EaseSineIn:create(move(), 2)) .. count(cc.EaseSineIn:create({})) .. "
         "count(cc.EaseSineIn:create(nil)) .. count(cc.EaseIn:create(move())) .. "
         "count(cc.EaseElasticOut:create(nil, 1)) .. count(cc.EaseElasticOut:create(move()))",
         "000001"},
        {"the inner action is one user datum, typed by its class",
         "local e = cc.EaseBackInOut:create(move()) local a, b = e:getInnerAction(), e:getInnerAction() "
         "return tostring(rawequal(a, b)) .. ' ' .. tolua.type(a) .. ' ' .. e:getDuration()",
         "true cc.MoveBy 2"},
        {"eases nest and still move the node to its end",
         "local e = cc.EaseSineOut:create(cc.EaseIn:create(move(), 2)) fresh() play(e, 1, 1) "
         "return tolua.type(e) .. ' ' .. tolua.type(e:getInnerAction()) .. ' ' .. at(node)",
         "cc.EaseSineOut cc.EaseIn 100,0"},
        {"every ease class creates its own kind",
         "local names = {} for _, n in ipairs({'EaseExponentialIn', 'EaseBounceInOut', 'EaseQuarticActionOut', "
         "'EaseCircleActionInOut', 'EaseCubicActionIn', 'EaseBezierAction'}) do "
         "names[#names + 1] = tolua.type(cc[n]:create(move())) end return table.concat(names, ' ')",
         "cc.EaseExponentialIn cc.EaseBounceInOut cc.EaseQuarticActionOut cc.EaseCircleActionInOut "
         "cc.EaseCubicActionIn cc.EaseBezierAction"},
        {"a bezier ease takes its four values",
         "local e = cc.EaseBezierAction:create(move()) e:setBezierParamer(0, 1, 1, 1) fresh() play(e, 1) "
         "return at(node)",
         "87.5,0"},
        {"a camera's eye needs one table or three numbers",
         "local c = cc.ActionCamera:new() c:setEye(1, 2) local e = c:getEye() local before = e.x .. ',' .. e.y "
         "c:setEye(1, 2, 3) e = c:getEye() local after = e.x .. ',' .. e.y .. ',' .. e.z "
         "c:setEye({x = 4, y = 5, z = 6}) e = c:getEye() "
         "return before .. ' ' .. after .. ' ' .. e.x .. ',' .. e.y .. ',' .. e.z .. ' ' .. c:getUp().y",
         "0,0 1,2,3 4,5,6 1"},
        {"the spherical radius of the default camera",
         "local o = cc.OrbitCamera:create(1, 1, 0, 0, 180, 0, 0) "
         "return count(o:sphericalRadius(0, 0, 0)) .. ' ' .. table.concat({o:sphericalRadius(0, 0, 0)}, ',') .. "
         "' ' .. count(o:sphericalRadius())",
         "3 1,0,0 0"},
        {"a camera's reverse is no camera",
         "local r = cc.OrbitCamera:create(1, 1, 0, 0, 180, 0, 0):reverse() local p = cc.ActionCamera:new():reverse() "
         "return tolua.type(r) .. ' ' .. tostring(r.setEye) .. ' ' .. tolua.type(p) .. ' ' .. r:getDuration()",
         "cc.ActionInterval nil cc.ActionInterval 1"},
        {"an orbit turns its node",
         "fresh() node:setAnchorPoint({x = 0, y = 0}) play(cc.OrbitCamera:create(1, 1, 0, 0, 180, 0, 0), 1) "
         "local m = node:getNodeToParentTransform() return string.format('%.3f %.3f', m[1], m[11])",
         "-1.000 -1.000"},
        {"a tween on a node without a delegate runs its length and changes nothing",
         "local t = cc.ActionTween:create(1, 'zoomScale', 1, 2) fresh() play(t, 0.5) local mid = t:isDone() "
         "manager:update(0.6) return tolua.type(t) .. ' ' .. tostring(mid) .. tostring(t:isDone()) .. ' ' .. at(node) .. ' ' .. "
         "count(cc.ActionTween:create(1, 'k', 1))",
         "cc.ActionTween falsetrue 0,0 0"},
    };
    for (const Case& c : cases)
    {
        // The trace adds the row's name to a failure, since all rows share the one comparison
        // below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eval(c.code), c.expected);
        // Ends the frame after the comparison, so one row's leftovers are not carried into the
        // next row's frame.
        endFrame();
    }
}

TEST_F(EaseBindingsTest, ScriptsMoveAlongSplinesAndRunProgressTimers)
{
    // Timers have no script class here: scripts get this one as a node.
    ProgressTimer* timer = ProgressTimer::create(nullptr);
    // The timer is used across several ended frames and read after the loop, so the test holds its
    // own reference until the release at the end.
    timer->retain();
    // A start away from both 0 and 100 lets a progress action be seen to move the timer.
    timer->setPercentage(40.0f);
    // Registered under the type cc.Node, which is enough for play to run an action on it.
    object_to_luaval(L, "cc.Node", timer);
    lua_setglobal(L, "timer");
    struct Case
    {
        const char* name;
        const char* code;
        const char* expected;
    };
    // With three points in 2 seconds a Catmull-Rom spline passes the middle one after 1 second.
    // The relative forms add the start position: 10 + 50 gives 60,10, and 1,2 plus 3,3 gives 4,5.
    // In "00010" the lone success is the cardinal spline that got its tension argument; a single
    // point is enough for it. The progress rows set the global node to the timer, so play acts on
    // the timer from there on.
    const Case cases[] = {
        {"a Catmull-Rom spline moves the node through its points",
         "fresh() local s = cc.CatmullRomTo:create(2, {{x = 0, y = 0}, {x = 100, y = 0}, {x = 100, y = 100}}) "
         "play(s, 1) local middle = at(node) manager:update(1) return tolua.type(s) .. ' ' .. middle .. ' ' .. at(node)",
         "cc.CatmullRomTo 100,0 100,100"},
        {"relative splines start where the node stands",
         "fresh() node:setPosition(10, 10) play(cc.CardinalSplineBy:create(1, {{x = 0, y = 0}, {x = 50, y = 0}}, 0), 1) "
         "local a = at(node) fresh() node:setPosition(1, 2) "
         "play(cc.CatmullRomBy:create(1, {{x = 0, y = 0}, {x = 3, y = 3}}), 1) return a .. ' ' .. at(node)",
         "60,10 4,5"},
        {"a number among the points, no points or a wrong count give nothing",
         "return count(cc.CatmullRomTo:create(2, {{x = 0, y = 0}, 5, {x = 1, y = 1}})) .. "
         "count(cc.CatmullRomBy:create(2, {})) .. count(cc.CardinalSplineBy:create(2, {{x = 0, y = 0}})) .. "
         "count(cc.CardinalSplineBy:create(2, {{x = 0, y = 0}}, 0)) .. count(cc.CatmullRomTo:create(2, 'x'))",
         "00010"},
        {"a spline made with new has no points and leaves the node in place",
         "local s = cc.CardinalSplineTo:new() local points = s:getPoints() local ok = s:initWithDuration(1, nil, 0) "
         "fresh() node:setPosition(3, 4) play(s, 0.5, 0.5) "
         "return tostring(points) .. ' ' .. tostring(ok) .. ' ' .. at(node) .. ' ' .. tostring(s:isDone()) .. ' ' .. "
         "tostring(cc.CatmullRomBy:create(1, {{x = 1, y = 1}}):initWithDuration(2, nil)) .. ' ' .. "
         "tolua.type(cc.CardinalSplineBy:new())",
         "nil true 3,4 true true cc.CardinalSplineBy"},
        {"updatePosition of a spline not started moves nothing",
         "fresh() local s = cc.CatmullRomTo:create(1, {{x = 0, y = 0}, {x = 9, y = 9}}) s:setTarget(node) "
         "s:updatePosition({x = 5, y = 5}) return at(node)",
         "0,0"},
        {"a progress action moves the timer it started on",
         "node = timer local p = cc.ProgressTo:create(1, 100) play(p, 0.5) "
         "return tolua.type(p) .. ' ' .. tostring(p:isDone()) .. ' ' .. tolua.type(cc.ProgressFromTo:create(1, 0, 9))",
         "cc.ProgressTo false cc.ProgressFromTo"},
        {"set on a sprite, before or after a run on a timer, it changes nothing",
         "local sprite = cc.Sprite:create() local p = cc.ProgressTo:create(1, 100) "
         "p:setTarget(sprite) p:update(0.5) p:step(0.5) node = timer play(p, 1) "
         "p:setTarget(sprite) p:update(0.5) p:step(0.5) "
         "local q = cc.ProgressFromTo:create(1, 0, 100) q:setTarget(timer) q:update(0.5) return 'fine'",
         "fine"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Also catches a script that fails midway, since it cannot return the expected text.
        EXPECT_EQ(eval(c.code), c.expected);
        endFrame();
    }
    // The last row runs the action to its end at 100. Its second action has the timer as target
    // but is not started, so its update at half of 0 to 100 must not pull the value back to 50.
    EXPECT_EQ(timer->getPercentage(), 100.0f);
    // The actions go first, so that none is left running on the timer when the reference is given
    // up. Both globals are cleared because the later rows made node another name for the timer.
    run("manager:removeAllActions() timer = nil node = nil");
    timer->release();
}

} // namespace
} // namespace tesmo::test
