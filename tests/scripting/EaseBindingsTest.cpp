// The ease, camera and tween actions through module "cc", on the real Lua stack.

#include "scripting/BindingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// play(action, dt...) runs the action on a fresh "node" through its own manager: a first
// update that starts the clock, then one update per dt.
constexpr const char* kPrelude = R"(
manager = cc.ActionManager:new() manager:retain()
function fresh() node = cc.Node:create() return node end
function play(action, ...)
    manager:addAction(action, node, false)
    manager:update(0)
    for _, dt in ipairs({...}) do manager:update(dt) end
end
function count(...) return select('#', ...) end
function exact(x) return string.format('%.17g', x) end
function at(n) return n:getPositionX() .. ',' .. n:getPositionY() end
function move() return cc.MoveBy:create(2, {x = 100, y = 0}) end
)";

class EaseBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        run(kPrelude);
    }

    void TearDown() override
    {
        run("manager:removeAllActions() manager:release()");
        BindingTest::TearDown();
    }
};

TEST_F(EaseBindingsTest, ScriptsEaseCameraAndTween)
{
    struct Case
    {
        const char* name;
        const char* code;
        const char* expected;
    };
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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eval(c.code), c.expected);
        endFrame();
    }
}

} // namespace
} // namespace tesmo::test
