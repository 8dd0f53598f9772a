// What bound calls log of the object arguments they read: nil where a binding takes it is a
// legal argument and logs nothing; a handle whose object is gone is named by its class, and no
// line carries a source path.

#include "scripting/BindingTestSupport.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

class ObjectArgumentLogBindingsTest : public BindingTest
{
};

TEST_F(ObjectArgumentLogBindingsTest, NilLogsNothingAndADeadHandleIsNamedWithoutAPath)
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
        {"cc.Node:create():addChild(gone)",
         "tesmo: lua: ERROR: luaval_to_object: Invalid Native Object, a cc.Node that no longer exists\n"},
    };
    for (const Case& call : cases)
    {
        SCOPED_TRACE(call.code);
        ::testing::internal::CaptureStdout();
        run(std::string("pcall(function() ") + call.code + " end)");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), call.logged);
    }
    endFrame();
}

} // namespace
} // namespace tesmo::test
