// What bound calls log of the object arguments they read: nil where a binding takes it is a
// legal argument and logs nothing; a handle whose object is gone is named by its class and by the
// script line that passed it, and no line carries a native source path.

#include "scripting/BindingTestSupport.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

class ObjectArgumentLogBindingsTest : public BindingTest
{
};

TEST_F(ObjectArgumentLogBindingsTest, NilLogsNothingAndADeadHandleIsNamedWithTheScriptLine)
{
    run("gone = cc.Node:create()");
    endFrame();
    struct Case
    {
        const char* code;
        const char* logged;
    };
    const Case cases[] = {
        {"ccs.BoneData:create():addDisplayData(nil)", ""},
        {"cc.CCBAnimationManager:new():getContainerSize(nil)", ""},
        {"cc.Node:create():setUserObject(nil)", ""},
        {"cc.Node:create():addChild(gone)", "tesmo: lua: ERROR: [string \"src/game.lua\"]:2: luaval_to_object: "
                                            "Invalid Native Object, a cc.Node that no longer exists\n"},
    };
    for (const Case& call : cases)
    {
        SCOPED_TRACE(call.code);
        // Named as the script loader names a game's file, the call on the chunk's second line.
        const std::string chunk = std::string("local ok = pcall(function()\n") + call.code + "\nend)";
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "src/game.lua"), 0);
        EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), call.logged);
    }
    endFrame();
}

} // namespace
} // namespace tesmo::test
