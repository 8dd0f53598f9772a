/*
 * Follows a Lua stack that one thread prepares and another takes. promise() comes first, fulfil()
 * may run on a worker thread, and take() hands the stack over once, giving null before a promise
 * and after the handover. Taking also points the native bridge at the new state.
 */
#include "scripting/lua-bindings/manual/LuaStackAhead.h"

#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <gtest/gtest.h>

#include <thread>

namespace tesmo::test
{
namespace
{

TEST(LuaStackAhead, HandsOverOnceAStackStartedOnAnotherThreadWithItsModules)
{
    // The bridge's state is shared by the whole process and is put back at the end, because the
    // stack taken here is released.
    lua_State* const bridged = LuaBridge::getLuaState();
    EXPECT_EQ(LuaStackAhead::take(), nullptr) << "nothing started";
    {
        LuaStackAhead ahead = LuaStackAhead::promise();
        // Declared after ahead, the thread is joined before the promise it refers to is destroyed.
        // take() may be reached before fulfil() has finished and must still give the stack.
        std::jthread starting([&ahead] { ahead.fulfil(); });
        LuaStack* taken = LuaStackAhead::take();
        ASSERT_NE(taken, nullptr);
        lua_State* L = taken->getLuaState();
        EXPECT_EQ(LuaBridge::getLuaState(), L) << "the native bridge calls the stack taken";
        EXPECT_EQ(LuaStack::fromLuaState(L), taken);
        EXPECT_EQ(evalString(L, "return type(cc.Node.create) .. ' ' .. package.path"), "function ./?.lua");
        EXPECT_EQ(taken->executeString("return 7"), 7);
        EXPECT_EQ(LuaStackAhead::take(), nullptr) << "taken once";
        taken->release();
    }
    {
        // Nobody takes this one: it goes with the promise, or the leak checker would see it.
        LuaStackAhead untaken = LuaStackAhead::promise();
        untaken.fulfil();
    }
    EXPECT_EQ(LuaStackAhead::take(), nullptr);
    LuaBridge::setLuaState(bridged);
}

} // namespace
} // namespace tesmo::test
