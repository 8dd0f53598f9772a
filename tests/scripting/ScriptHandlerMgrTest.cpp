/*
 * Exercises the registry that ties Lua function ids to engine objects, one id per handler type,
 * both through its C++ calls and through the ScriptHandlerMgr table that scripts see. Tests make
 * ids with newHandler, register them on an object, and then ask resolves whether the Lua stack can
 * still push the function. That tells a released function from one that is merely no longer
 * listed, which getObjectHandler alone can't show. The registry is a singleton, so the tests reach
 * the same one, and nodes are released by the test that made them.
 */
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

class ScriptHandlerMgrTest : public LuaEngineTest
{
protected:
    // A new function id for a function returning the value.
    int newHandler(int value = 0)
    {
        // The value becomes the closure's upvalue, so calling the function gives it back; the
        // comma expression pushes it and then returns 1, the number of results.
        lua_pushinteger(L, value);
        lua_pushcclosure(
            L, [](lua_State* state) { return lua_pushvalue(state, lua_upvalueindex(1)), 1; }, 1);
        // The reference must be taken while the closure is still on top of the stack; clearing the
        // stack afterwards leaves the id as the way to reach it.
        const int handler = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        return handler;
    }

    bool resolves(int handler)
    {
        // A found function is left on the stack, so the stack is emptied before the answer is
        // returned.
        const bool found = _stack->pushFunctionByHandler(handler);
        lua_settop(L, 0);
        return found;
    }

    ScriptHandlerMgr* _handlers = ScriptHandlerMgr::getInstance();
};

TEST_F(ScriptHandlerMgrTest, ReplacingAHandlerReleasesTheFirstAndMovesItLast)
{
    StandInNode* node = newNode();
    const int first = newHandler();
    const int other = newHandler();
    const int second = newHandler();
    _handlers->addObjectHandler(node, first, HandlerType::Node);
    _handlers->addObjectHandler(node, other, HandlerType::MenuClicked);
    _handlers->addObjectHandler(node, second, HandlerType::Node);

    // Replacing must also give up the old Lua function, not only overwrite its entry.
    EXPECT_FALSE(resolves(first));
    EXPECT_TRUE(resolves(second));
    EXPECT_EQ(_handlers->getObjectHandler(node, HandlerType::Node), second);
    // An id of 0 means that no handler is registered for the type.
    EXPECT_EQ(_handlers->getObjectHandler(node, HandlerType::Keypad), 0);
    // The replacement now comes after the other handler: a new custom type counts from both.
    EXPECT_EQ(_handlers->addCustomHandler(node, newHandler()), HandlerType::CustomFirst);
    node->release();
}

TEST_F(ScriptHandlerMgrTest, RemovingOneHandlerKeepsTheOthers)
{
    StandInNode* node = newNode();
    const int nodeHandler = newHandler();
    const int menuHandler = newHandler();
    _handlers->addObjectHandler(node, nodeHandler, HandlerType::Node);
    _handlers->addObjectHandler(node, menuHandler, HandlerType::MenuClicked);
    _handlers->removeObjectHandler(node, HandlerType::Node);
    // No Keypad handler was registered: removing a missing type must leave the MenuClicked entry
    // alone.
    _handlers->removeObjectHandler(node, HandlerType::Keypad);
    EXPECT_FALSE(resolves(nodeHandler));
    EXPECT_EQ(_handlers->getObjectHandler(node, HandlerType::MenuClicked), menuHandler);
    _handlers->removeObjectAllHandlers(node);
    EXPECT_FALSE(resolves(menuHandler));
    EXPECT_EQ(_handlers->getObjectHandler(node, HandlerType::MenuClicked), 0);
    node->release();
}

TEST_F(ScriptHandlerMgrTest, CustomTypesCountFromTheHighestCustomType)
{
    StandInNode* fresh = newNode();
    EXPECT_EQ(static_cast<int>(_handlers->addCustomHandler(fresh, newHandler())), 10000);
    // The next type is one above the highest custom type on the object: 10000 is taken, so this
    // one gets 10001.
    EXPECT_EQ(static_cast<int>(_handlers->addCustomHandler(fresh, newHandler())), 10001);

    // Fixed types never count, and a custom handler never replaces a fixed one.
    StandInNode* listener = newNode();
    const int fixed = newHandler();
    _handlers->addObjectHandler(listener, fixed, HandlerType::EventCustom);
    EXPECT_EQ(static_cast<int>(_handlers->addCustomHandler(listener, newHandler())), 10000);
    EXPECT_EQ(_handlers->getObjectHandler(listener, HandlerType::EventCustom), fixed);

    // A null object gets type 0, which lies outside the custom range starting at 10000.
    EXPECT_EQ(static_cast<int>(_handlers->addCustomHandler(static_cast<void*>(nullptr), newHandler())), 0);
    fresh->release();
    listener->release();
}

// Only the lookup has a result to check; the other calls pass by returning normally with a null
// object.
TEST_F(ScriptHandlerMgrTest, NullObjectsAreIgnored)
{
    _handlers->addObjectHandler(static_cast<Ref*>(nullptr), newHandler(), HandlerType::Node);
    EXPECT_EQ(_handlers->getObjectHandler(nullptr, HandlerType::Node), 0);
    _handlers->removeObjectHandler(nullptr, HandlerType::Node);
    _handlers->removeObjectAllHandlers(nullptr);
}

TEST_F(ScriptHandlerMgrTest, AnObjectNeverPushedStillLosesItsHandlersWhenItDies)
{
    StandInNode* node = newNode();
    const int handler = newHandler();
    // The address is kept only as a lookup key: after the release it must not be dereferenced.
    const void* address = node;
    _handlers->addObjectHandler(node, handler, HandlerType::Node);
    // The node was never given to Lua, so its handlers have to be dropped by its death rather than
    // by anything tied to a userdata.
    node->release();
    EXPECT_FALSE(resolves(handler));
    EXPECT_EQ(_handlers->getObjectHandler(address, HandlerType::Node), 0);
}

TEST_F(ScriptHandlerMgrTest, DestroyingAnObjectDropsItsUserDataAndEveryHandler)
{
    StandInNode* node = newNode();
    setGlobalObject("node", node, "cc.Node");
    const int nodeHandler = newHandler();
    const int menuHandler = newHandler();
    _handlers->addObjectHandler(node, nodeHandler, HandlerType::Node);
    _handlers->addObjectHandler(node, menuHandler, HandlerType::MenuClicked);
    node->release();
    EXPECT_FALSE(resolves(nodeHandler));
    EXPECT_FALSE(resolves(menuHandler));
    lua_getglobal(L, "node");
    // The script's global outlives the node, so it must read as null instead of giving out a
    // dangling pointer.
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), nullptr);
    lua_settop(L, 0);
}

TEST_F(ScriptHandlerMgrTest, ScriptFacingTable)
{
    StandInNode* node = newNode();
    setGlobalObject("node", node, "cc.Node");
    runLua(L, "mgr = ScriptHandlerMgr:getInstance() "
              "f = function(event) return 5 end");
    // Scripts pass handler types as plain numbers: the lookups below show 0 to be Node and 1 to be
    // MenuClicked.
    EXPECT_EQ(evalString(L, "return mgr:registerScriptHandler(node, f, 0)"), "0");
    const int handler = _handlers->getObjectHandler(node, HandlerType::Node);
    ASSERT_NE(handler, 0);
    // The call passes no arguments, so event is nil in the script, and the 5 it returns comes back
    // as the result.
    EXPECT_EQ(_stack->executeFunctionByHandler(handler, 0), 5);

    EXPECT_EQ(evalString(L, "return mgr:unregisterScriptHandler(node, 0)"), "0");
    EXPECT_EQ(_handlers->getObjectHandler(node, HandlerType::Node), 0);
    EXPECT_FALSE(resolves(handler));

    runLua(L, "mgr:registerScriptHandler(node, f, 1)");
    EXPECT_EQ(evalString(L, "return mgr:removeObjectAllHandlers(node) == node"), "true");
    EXPECT_EQ(_handlers->getObjectHandler(node, HandlerType::MenuClicked), 0);
    node->release();
}

TEST_F(ScriptHandlerMgrTest, ScriptFacingTableRaisesOnWrongArguments)
{
    runLua(L, "mgr = ScriptHandlerMgr:getInstance()");
    const std::string wrongObject =
        evalString(L, "return mgr:registerScriptHandler('node', function() end, 0)");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the message is free to vary.
    EXPECT_EQ(wrongObject.rfind("error: error in function 'registerScriptHandler'.", 0), 0u) << wrongObject;
    EXPECT_EQ(evalString(L, "return mgr:unregisterScriptHandler()")
                  .rfind("error: error in function 'unregisterScriptHandler'.", 0),
              0u);
    EXPECT_EQ(evalString(L, "return ScriptHandlerMgr.getInstance(1)")
                  .rfind("error: error in function 'getInstance'.", 0),
              0u);

    // A dead object takes no handler.
    StandInNode* node = newNode();
    setGlobalObject("node", node, "cc.Node");
    node->release();
    EXPECT_EQ(evalString(L, "return mgr:registerScriptHandler(node, function() end, 0)"), "0");
}

} // namespace
} // namespace tesmo::test
