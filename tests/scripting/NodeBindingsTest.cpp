#include "scripting/BindingTestSupport.h"

#include "core/Node.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

using NodeBindingsTest = BindingTest;

TEST_F(NodeBindingsTest, CreateSetPositionAndGetPosition)
{
    EXPECT_EQ("3 4", eval("local node = cc.Node:create() node:setPosition(3, 4) "
                          "local x, y = node:getPosition() return x .. ' ' .. y"));
}

} // namespace
} // namespace tesmo::test
