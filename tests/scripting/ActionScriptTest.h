#pragma once

#include "scripting/BindingTestSupport.h"

namespace tesmo::test
{

// Lua helpers for action tests. play(action, dt...) runs the action on a fresh "node" through
// its own manager: a first update that starts the clock, then one update per dt.
class ActionScriptTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        run(R"(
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
)");
    }

    void TearDown() override
    {
        run("manager:removeAllActions() manager:release()");
        BindingTest::TearDown();
    }
};

} // namespace tesmo::test
