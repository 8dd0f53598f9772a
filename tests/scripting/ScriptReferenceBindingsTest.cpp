// The references scripts hold on engine objects: a script releases only what it retained, and
// what it retained (or was handed as its own) goes back when its last Lua reference is dropped.

#include "core/Node.h"
#include "core/ScriptEngineManager.h"
#include "core/WeakRef.h"
#include "scripting/BindingTestSupport.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Tests watch objects through WeakRef, which takes no reference of its own: the counts they read
// stay those of the engine and the scripts, and a null get() shows that the object was freed.
class ScriptReferenceBindingsTest : public BindingTest
{
protected:
    // The engine object the script's global holds.
    Ref* globalObject(const char* name)
    {
        // The pointer is borrowed: nothing is retained here, so a caller that needs it past a
        // frame or a collection must hold it by other means.
        lua_getglobal(L, name);
        auto* object = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return object;
    }

    // Runs the code and gives what it logged.
    std::string logged(const std::string& code)
    {
        ::testing::internal::CaptureStdout();
        // Refusals are printed to standard output, so an empty result means that the calls were
        // accepted silently.
        run(code);
        return ::testing::internal::GetCapturedStdout();
    }

    static void collectGarbage(lua_State* L) { lua_gc(L, LUA_GCCOLLECT, 0); }
};

// One way for a script to make an object, with the type name that the refusal message is expected
// to print for it.
struct Made
{
    const char* creator;
    const char* luaType;
};

// Both create() and new() are covered: either way the object starts with one reference that
// belongs to the autorelease pool, not to the script.
TEST_F(ScriptReferenceBindingsTest, AReleaseOfWhatNoScriptRetainedIsRefusedAndThePoolFreesTheObject)
{
    for (const Made& made : {Made{"cc.Node:create()", "cc.Node"}, Made{"CCString:create('x')", "CCString"},
                             Made{"ccs.ComRender:create()", "ccs.ComRender"},
                             Made{"ccs.PositionFrame:create()", "ccs.PositionFrame"},
                             Made{"cc.ActionManager:new()", "cc.ActionManager"}})
    {
        SCOPED_TRACE(made.creator);
        run(std::string("object = ") + made.creator);
        // The weak reference has to be taken while the object lives, since the end of the frame
        // frees it.
        WeakRef<Ref> object = globalObject("object");
        ASSERT_NE(object.get(), nullptr);
        const std::string refusal = std::string("tesmo: ") + made.luaType +
                                    ":release() refused: no script retained it, and the engine's own "
                                    "references are not a script's to drop\n";
        // The second release is refused just like the first, so the message is expected twice.
        EXPECT_EQ(logged("object:release() object:release()"), refusal + refusal);
        // The one reference left is the pool's; had a release gone through, the pool would later
        // drop an object already freed.
        EXPECT_EQ(object->getReferenceCount(), 1u);
        endFrame();
        EXPECT_EQ(object.get(), nullptr);
        run("object = nil");
    }
}

TEST_F(ScriptReferenceBindingsTest, RetainsAndReleasesPairUpAndOnlyTheScriptsOwnAreDropped)
{
    // The pool's reference plus two retains make 3, and the two releases bring it back to 1. A
    // further release has no retain left to match and is refused.
    EXPECT_EQ(eval("node = cc.Node:create() node:retain() node:retain() local counts = node:getReferenceCount() "
                   "node:release() node:release() return counts .. ' ' .. node:getReferenceCount()"),
              "3 1");
    EXPECT_NE(logged("node:release()").find("cc.Node:release() refused"), std::string::npos);
    WeakRef<Ref> node = globalObject("node");
    endFrame();
    EXPECT_EQ(node.get(), nullptr);

    // Retained past the frame, then released: freed by the script's release.
    run("kept = cc.Node:create() kept:retain()");
    WeakRef<Ref> kept = globalObject("kept");
    endFrame();
    // The pool has dropped its reference by now, so only the script's retain keeps the object
    // alive.
    ASSERT_NE(kept.get(), nullptr);
    EXPECT_EQ(logged("kept:release()"), "");
    EXPECT_EQ(kept.get(), nullptr);
}

TEST_F(ScriptReferenceBindingsTest, DroppingTheLastLuaReferenceGivesTheScriptsReferencesBack)
{
    for (const char* creator :
         {"cc.Node:create()", "cc.ControlSwitch:new()", "cc.ActionCamera:new()", "cc.ActionManager:new()"})
    {
        SCOPED_TRACE(creator);
        // Two retains on top of the pool's reference make 3; the end of the frame leaves 2, and
        // collecting the handle must give back both, not just one.
        run(std::string("object = ") + creator + " object:retain() object:retain()");
        WeakRef<Ref> object = globalObject("object");
        endFrame();
        ASSERT_NE(object.get(), nullptr);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        run("object = nil");
        // Clearing the global only makes the handle unreachable; the references go back when the
        // collector gets to it.
        collectGarbage(L);
        EXPECT_EQ(object.get(), nullptr);
    }
}

TEST_F(ScriptReferenceBindingsTest, AnObjectOutlivingItsHandleKeepsItsLuaFields)
{
    // The child is a local, so its handle becomes garbage once this chunk ends, while the parent
    // still holds the object. Its count goes from 3 (pool, script, parent) to 2 after the frame
    // and to 1 after the collection.
    run("parent = cc.Node:create() parent:retain() "
        "local child = cc.Node:create() child.note = 'kept' child:retain() parent:addChild(child)");
    endFrame();
    collectGarbage(L);
    // A userdata with a finalizer needs two cycles: the first runs the finalizer, the second frees
    // the memory. The field must survive both and show up on the new handle that getChildren
    // gives.
    collectGarbage(L);
    EXPECT_EQ(eval("local child = parent:getChildren()[1] return child.note .. ' ' .. child:getReferenceCount()"),
              "kept 1");
    // Its references given back, the child is no longer the script's to release.
    EXPECT_NE(logged("parent:getChildren()[1]:release()").find("refused"), std::string::npos);
    WeakRef<Ref> parent = globalObject("parent");
    run("parent:release()");
    EXPECT_EQ(parent.get(), nullptr);
}

TEST_F(ScriptReferenceBindingsTest, ClosingTheScriptEngineGivesBackWhatScriptsStillHeld)
{
    run("alone = cc.ActionManager:new() alone:retain() "
        "holder = cc.Node:create() holder:retain() child = cc.Node:create() child:retain() holder:addChild(child)");
    WeakRef<Ref> alone = globalObject("alone");
    Node* holder = static_cast<Node*>(globalObject("holder"));
    WeakRef<Ref> child = globalObject("child");
    // This C++ reference keeps the holder, and through it the child, alive after the engine is
    // gone, so that their counts can still be read through the raw pointer.
    holder->retain();
    endFrame();
    // Closing gives back one script reference for each object: alone drops to 0 and is freed, the
    // child keeps its parent's reference, and the holder keeps the one taken above.
    ScriptEngineManager::getInstance()->removeScriptEngine();
    EXPECT_EQ(alone.get(), nullptr);
    ASSERT_NE(child.get(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(holder->getReferenceCount(), 1u);
    // The last reference to the holder goes here, and the child goes with it.
    holder->release();
    EXPECT_EQ(child.get(), nullptr);
}

TEST_F(ScriptReferenceBindingsTest, NoScriptHandsAnEngineObjectToTheCollector)
{
    for (const char* handle :
         {"cc.Node:create()", "cc.Image:new()", "CCArray:create()", "cc.FileUtils:getInstance()",
          "cc.Director:getInstance()", "cc.UserDefault:getInstance()", "cc.SimpleAudioEngine:getInstance()",
          "ccs.SceneReader:getInstance()", "ccs.ActionTimelineCache:getInstance()"})
    {
        SCOPED_TRACE(handle);
        // The retain is guarded because not every handle listed need have that method. The handle
        // is then dropped and collected twice, so an ownership wrongly taken would have its effect
        // within this chunk.
        const std::string said = logged(std::string("local object = ") + handle +
                                        " if object.retain then object:retain() end taken = tolua.takeownership(object) "
                                        "released = tolua.releaseownership(object) object = nil "
                                        "collectgarbage() collectgarbage()");
        // Only the tail of the message is matched, since the part before it differs from handle to
        // handle.
        EXPECT_NE(said.find(") refused: only Lua's own objects are collected"), std::string::npos) << said;
        EXPECT_EQ(eval("return tostring(taken) .. ' ' .. tostring(released)"), "false false");
        endFrame();
    }
}

TEST_F(ScriptReferenceBindingsTest, WhatTheCollectorOwnsStaysItsOwn)
{
    const std::string said = logged("reader = ccs.NodeReader:new() taken = tolua.takeownership(reader) "
                                    "released = tolua.releaseownership(reader)");
    // The whole output is compared, which also shows that taking ownership of an object Lua
    // already owns succeeds without a message.
    EXPECT_EQ(said, "tesmo: tolua.releaseownership(ccs.NodeReader) refused: nothing else would free it\n");
    EXPECT_EQ(eval("return tostring(taken) .. ' ' .. tostring(released)"), "true false");
    // The collector still owns the reader after the refusal, so it is collected here rather than
    // left for a later test.
    run("reader = nil collectgarbage() collectgarbage()");
}

TEST_F(ScriptReferenceBindingsTest, TheToluaFunctionsTakeAnyArguments)
{
    run("node = cc.Node:create() holder = {}");
    for (const char* call : {"tolua.type()", "tolua.getpeer()", "tolua.inherit(5, node)", "tolua.inherit(holder, node, 5)",
                             "tolua.inherit(holder, 5)", "tolua.takeownership()", "tolua.releaseownership(5)",
                             "tolua.setpeer(node, 5)", "tolua.cast()"})
    {
        SCOPED_TRACE(call);
        // A call may raise a Lua error, which pcall swallows; what is asked is only that odd
        // arguments don't bring down the process.
        run(std::string("pcall(function() return ") + call + " end)");
    }
    // Inheriting stores the node in the table under '.c_instance', and rawget reads that slot
    // without going through a metatable. With no argument, tolua.type must give the string 'nil',
    // because concatenating a real nil would raise an error.
    EXPECT_EQ(eval("tolua.inherit(holder, node) return tolua.type(holder.__index) .. ' ' .. "
                   "tostring(rawget(holder, '.c_instance') == node) .. ' ' .. tolua.type()"),
              "nil true nil");
}

} // namespace
} // namespace tesmo::test
