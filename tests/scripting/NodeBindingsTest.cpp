/*
 * Checks from Lua how nodes keep their links: positions read back, parents that would form a loop,
 * links that keep an object alive, and the limit on tree depth. Scripts run through BindingTest's
 * run and eval, and eval's answer is compared as a string, so several results are joined into one.
 * Lua globals carry objects from one chunk to the next, and C++ reaches them with
 * luaval_to_object. Objects from create live past endFrame only if something holds them.
 */
#include "scripting/BindingTestSupport.h"

#include "core/Node.h"
#include "core/WeakRef.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <string>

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

TEST_F(NodeBindingsTest, AParentBelowTheNodeIsRefused)
{
    // With c under a, a takes b as its parent. The next three calls would each close a loop: b
    // under a, a under itself, a under its own child c. All are refused, so a keeps b and b has no
    // parent. The conversion to world space needs the chain of parents to end, and its 0 shows
    // that it does.
    EXPECT_EQ("true true true 0", eval("local a, b, c = cc.Node:create(), cc.Node:create(), cc.Node:create() "
                                       "a:addChild(c) a:setParent(b) b:setParent(a) a:setParent(a) a:setParent(c) "
                                       "local p = a:convertToWorldSpace({x = 0, y = 0}) "
                                       "return tostring(a:getParent() == b) .. ' ' .. tostring(b:getParent() == nil) .. "
                                       "' ' .. tostring(c:getParent() == a) .. ' ' .. p.x"));
    // A batch node acts as its sprite's parent, so a batch that is already a child of the sprite
    // is refused in the same way and getBatchNode stays nil.
    EXPECT_EQ("true nil", eval("local s = cc.Sprite:create() local batch = cc.SpriteBatchNode:createWithTexture(cc.Texture2D:new()) "
                               "s:addChild(batch) s:setBatchNode(batch) "
                               "return tostring(batch:getParent() == s) .. ' ' .. tostring(s:getBatchNode())"));
    endFrame();
}

// Both members are pasted into larger chunks: made is a full statement that sets the global
// linked, while read must be an expression, since it follows "other = " and "local o = ".
struct ScriptLink
{
    const char* made;
    const char* read;
};

TEST_F(NodeBindingsTest, ALinkSetToAnObjectThatDoesNotHoldItKeepsThatObjectUntilTheScriptsEnd)
{
    for (const ScriptLink& link :
         {ScriptLink{"linked = cc.Node:create() linked:setParent(cc.Node:create())", "linked:getParent()"},
          ScriptLink{"linked = cc.Component:create() linked:setOwner(cc.Node:create())", "linked:getOwner()"}})
    {
        SCOPED_TRACE(link.made);
        // Only linked is retained. The object it points to has no variable and no retain of its
        // own.
        run(std::string(link.made) + " linked:retain()");
        endFrame();
        // With the frame ended and unused handles collected, the link itself is what is left to
        // keep the other object alive.
        lua_gc(L, LUA_GCCOLLECT, 0);
        run(std::string("other = ") + link.read);
        lua_getglobal(L, "other");
        Node* other = nullptr;
        luaval_to_object(L, -1, "cc.Node", &other);
        lua_pop(L, 1);
        ASSERT_NE(other, nullptr);
        // A weak reference does not keep the object alive, so it can show below that the object is
        // gone.
        WeakRef<Node> watched = other;
        EXPECT_EQ(eval(std::string("local o = ") + link.read + " o:setTag(7) return o:getTag()"), "7");
        run("other = nil");
        ScriptEngineManager::getInstance()->removeScriptEngine();
        EXPECT_EQ(watched.get(), nullptr);
        // The engine was removed above, so the fixture is set up again for the next row and for
        // TearDown.
        SetUp();
    }
}

TEST_F(NodeBindingsTest, TreesGrowNoDeeperThanTheirWalksCanGo)
{
    // The small stack makes recursion over a tree that is too deep overflow here instead of
    // passing on a roomy one.
    runOnSmallStack(4 * 1024 * 1024,
                    [this]
                    {
                        // Grown down from the root and up from a leaf, then joined.
                        run("root = cc.Node:create() local n = root for i = 1, 20000 do "
                            "local c = cc.Node:create() n:addChild(c) n = c end "
                            "leaf = cc.Node:create() top = leaf for i = 1, 20000 do "
                            "local p = cc.Node:create() p:addChild(top) if top:getParent() then top = p end end "
                            "function depth(n) local d = 0 while n:getParent() do n = n:getParent() d = d + 1 end "
                            "return d end "
                            "root:addChild(top) top:setParent(root) root:setCascadeOpacityEnabled(true) root:setOpacity(10)");
                        lua_getglobal(L, "root");
                        Node* root = nullptr;
                        luaval_to_object(L, -1, "cc.Node", &root);
                        lua_pop(L, 1);
                        ASSERT_NE(root, nullptr);
                        // Takes the full-depth tree through entering, drawing, leaving and
                        // cleanup, each of which has to reach the deepest node.
                        root->onEnter();
                        root->visit();
                        root->onExit();
                        root->cleanup();
                        // Depth counts links, so a chain of kMaxDepth nodes gives kMaxDepth - 1.
                        // Both chains stop there, and top, already that tall, is refused under
                        // root by addChild and setParent alike.
                        EXPECT_EQ(std::to_string(Node::kMaxDepth - 1) + " nil " +
                                      std::to_string(Node::kMaxDepth - 1),
                                  eval("local n = root while n:getChildrenCount() > 0 do n = n:getChildren()[1] end "
                                       "return depth(n) .. ' ' .. tostring(top:getParent()) .. ' ' .. depth(leaf)"));
                        // Dropped inside the small stack on purpose: destroying the chains must
                        // fit in it too.
                        run("root, leaf, top = nil, nil, nil");
                        endFrame();
                    });
}

} // namespace
} // namespace tesmo::test
