#include "scripting/BindingTestSupport.h"

#include "core/Node.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace tesmo::test
{
namespace
{

// A node whose visibility and size setters fail as an allocation deep inside the engine would:
// the first is reached through a generated binding, the second through a hand-written one.
class FailingNode : public Node
{
public:
    static FailingNode* create()
    {
        auto* node = new FailingNode();
        node->init();
        node->autorelease();
        return node;
    }

    void setVisible(bool) override { throw std::bad_alloc(); }
    void setContentSize(const Size&) override { throw std::length_error("the size is too long"); }
};

// A function of a global table, as the module "gl" holds its functions.
int failingTableFunction(lua_State*)
{
    throw std::out_of_range("no such entry");
}

class NativeExceptionBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        object_to_luaval(L, "cc.Node", FailingNode::create());
        lua_setglobal(L, "probe");
        lua_newtable(L);
        lua_pushcfunction(L, bindings::guarded<failingTableFunction>);
        lua_setfield(L, -2, "fail");
        lua_setglobal(L, "probes");
    }
};

struct ThrowingCall
{
    const char* code;
    const char* message;
};

TEST_F(NativeExceptionBindingsTest, PcallGetsTheLuaFunctionAndTheExceptionText)
{
    const ThrowingCall calls[] = {
        {"return select(2, pcall(probe.setVisible, probe, false))", "cc.Node:setVisible: std::bad_alloc"},
        {"return select(2, pcall(probe.setContentSize, probe, 1, 2))",
         "cc.Node:setContentSize: the size is too long"},
        {"return select(2, pcall(probes.fail, 1, 2))", "probes.fail: no such entry"},
        // The script goes on: nothing was left behind on either road.
        {"pcall(probe.setVisible, probe, true) return probe:getTag()", "-1"},
    };
    for (const ThrowingCall& call : calls)
        EXPECT_EQ(eval(call.code), call.message) << call.code;
}

TEST_F(NativeExceptionBindingsTest, AnExceptionUncaughtAtTheTopOfTheMainScriptIsLoggedWithItsText)
{
    testing::writeBytes(_root / "src/main.lua", "probe:setVisible(false)\n");
    ::testing::internal::CaptureStdout();
    LuaEngine::getInstance()->executeScriptFile("src/main.lua");
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("cc.Node:setVisible: std::bad_alloc"), std::string::npos) << output;
    EXPECT_NE(output.find("stack traceback"), std::string::npos) << output;
}

} // namespace
} // namespace tesmo::test
