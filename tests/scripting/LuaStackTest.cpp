#include "scripting/lua-bindings/manual/LuaStack.h"

#include <gtest/gtest.h>

TEST(LuaStack, Smoke)
{
    auto* stack = tesmo::LuaStack::create();
    EXPECT_EQ(stack->executeString("return 7"), 7);
}
