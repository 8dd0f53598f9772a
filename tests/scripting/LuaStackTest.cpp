/*
 * Exercises LuaStack as native code uses it: running chunks, calling stored functions by handler
 * id, pushing arguments and reading results. The fixture stores a chunk's function under an id and
 * can define the global error handler that collects messages in a Lua table. Many tests check the
 * stack height after a call, because some calls empty the whole stack while others must leave the
 * caller's values below. Errors are followed to the scripts' handler, to the log, and through C++
 * frames whose destructors have to run.
 */
#include "scripting/lua-bindings/manual/LuaStack.h"

#include "core/LegacyValues.h"
#include "core/__Array.h"
#include "core/__String.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptLoader.h"
#include "scripting/lua-bindings/manual/ScriptCipherSettings.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace tesmo::test
{
namespace
{

class LuaStackTest : public LuaEngineTest
{
protected:
    // Stores the function that the chunk returns and gives its handler id.
    int handlerFor(const char* chunk)
    {
        EXPECT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
        // The reference is taken while the function is on top; the stack can then be emptied,
        // because the reference keeps the function reachable.
        const int handler = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        return handler;
    }

    // Records every message the scripts' error handler receives in the global "messages".
    void defineErrorHandler()
    {
        runLua(L, "messages = {} function __G__TRACKBACK__(msg) messages[#messages + 1] = msg end");
    }
};

TEST_F(LuaStackTest, ExecuteStringReadsTheFirstResultAsAnInteger)
{
    // Fractions are cut toward zero (-7.9 gives -7), 1e20 is held at INT_MAX and not-a-number
    // gives 0. A numeric string is converted, while other text, a table, a missing result, a
    // syntax error and a raised error all read as 0, so a caller can't tell these from a real 0.
    const struct
    {
        const char* chunk;
        int expected;
    } cases[] = {
        {"return 7", 7},      {"return true", 1}, {"return false", 0}, {"return '12'", 12},
        {"return 'x'", 0},    {"return 7.9", 7},  {"return -7.9", -7}, {"return 1e20", INT_MAX},
        {"return 0/0", 0},    {"return {}", 0},   {"return", 0},       {"return (", 0},
        {"error('boom')", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(_stack->executeString(c.chunk), c.expected) << c.chunk;
        EXPECT_EQ(lua_gettop(L), 0) << c.chunk;
    }
}

TEST_F(LuaStackTest, PrintWritesNothingAndReturnsNothing)
{
    ::testing::internal::CaptureStdout();
    // select counts print's results, so 0 here means that print gave back none, not even nil.
    EXPECT_EQ(_stack->executeString("return select('#', print('text', 1))"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(LuaStackTest, PackagePathsIgnoreTheEnvironment)
{
    // Both variables are set before the stack is created, since Lua reads them when its package
    // library is opened.
    testing::ScopedEnvironment path("LUA_PATH", "/tmp/?.lua");
    testing::ScopedEnvironment cpath("LUA_CPATH", "./?.so");
    LuaStack* stack = LuaStack::create();
    lua_State* state = stack->getLuaState();
    EXPECT_EQ(evalString(state, "return package.path"), "./?.lua");
    EXPECT_EQ(evalString(state, "return package.cpath"), "");
}

TEST_F(LuaStackTest, NativeModulesLoadWithoutFilesAndTheLoaderIsSecond)
{
    EXPECT_EQ(evalString(L, "return require('cjson').encode({1, 2})"), "[1,2]");
    EXPECT_EQ(evalString(L, "return require('cjson').decode('{')"), "nil"); // the safe variant
    EXPECT_EQ(evalString(L, "return type(require('socket.core').gettime)"), "function");
    EXPECT_EQ(evalString(L, "return type(require('mime.core').b64)"), "function");
    EXPECT_EQ(evalString(L, "return require('pack') == string"), "true");

    lua_getglobal(L, "package");
    // Slot 1 is Lua's own preload searcher, so built-in modules are found before the script loader
    // in slot 2 looks for a file.
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 2);
    // Behind the bindings' exception boundary.
    EXPECT_EQ(lua_tocfunction(L, -1), &tesmo::bindings::guarded<tesmo_lua_loader>);
    lua_settop(L, 0);
}

TEST_F(LuaStackTest, AddLuaLoaderPutsTheLoaderSecondAndMovesTheRestUp)
{
    runLua(L, "before = {} for i, f in ipairs(package.loaders) do before[i] = f end");
    _stack->addLuaLoader([](lua_State*) { return 0; });
    EXPECT_EQ(evalString(L, "return #package.loaders == #before + 1"), "true");
    // Old slot 2 has to be at 3, old slot 3 at 4 and so on. The chunk returns the first index that
    // breaks this, which then shows in the failure.
    EXPECT_EQ(evalString(L, "local l = package.loaders "
                            "for i = 3, #l do if l[i] ~= before[i - 1] then return i end end "
                            "return l[1] == before[1] and l[2] ~= before[2]"),
              "true");
    // A null loader is ignored, so the list keeps its length.
    _stack->addLuaLoader(nullptr);
    EXPECT_EQ(evalString(L, "return #package.loaders == #before + 1"), "true");
}

TEST_F(LuaStackTest, ErrorHandlerSeesTheMessageAndIsLookedUpForEveryCall)
{
    // This test hasn't defined its handler yet, so 'first' isn't recorded; the single entry
    // afterwards shows that the second call found the handler defined in between.
    EXPECT_EQ(_stack->executeString("error('first')"), 0);
    defineErrorHandler();
    EXPECT_EQ(_stack->executeString("error('second')"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(evalString(L, "return #messages .. ' ' .. messages[1]:match('second')"), "1 second");
}

TEST_F(LuaStackTest, WithoutAHandlerEveryFailedCallIsLoggedOnceWithItsTraceback)
{
    // Removing the handler sends errors to the log instead. raise is a named global so that the
    // traceback has a name to show.
    runLua(L, "__G__TRACKBACK__ = nil function raise(what) error(what) end");
    const struct
    {
        const char* chunk;
        // Null marks the row where the script catches the error itself: pcall gives false, the
        // chunk returns it as 0, and nothing may be logged.
        const char* message;
    } cases[] = {
        {"raise('first')", "first"},
        {"local broken = = 1", "unexpected symbol near '='"},
        {"raise({})", "(error object is a table value)"},
        {"return pcall(raise, 'caught') and 1", nullptr},
    };
    for (const auto& c : cases)
    {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(_stack->executeString(c.chunk), 0) << c.chunk;
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(lua_gettop(L), 0) << c.chunk;
        if (c.message == nullptr)
        {
            EXPECT_EQ(logged, "") << "an error the script caught itself is not reported";
            continue;
        }
        EXPECT_EQ(logged.rfind("tesmo: [LUA ERROR] ", 0), 0u) << logged;
        EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
        EXPECT_NE(logged.find("stack traceback:"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("[LUA ERROR]", logged.find("[LUA ERROR]") + 1), std::string::npos)
            << "once per call: " << logged;
    }
    ::testing::internal::CaptureStdout();
    // The name of the failing function can only be in the traceback if that is built before the
    // stack is unwound.
    EXPECT_EQ(_stack->executeString("raise('in raise')"), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("in function 'raise'"), std::string::npos);

    defineErrorHandler();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(_stack->executeString("raise('handled')"), 0);
    EXPECT_EQ(_stack->executeString("local broken = = 1"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the scripts' handler alone hears of it";
    EXPECT_EQ(evalString(L, "return #messages"), "2");
}

TEST_F(LuaStackTest, ExecuteGlobalFunction)
{
    runLua(L, "function answer() return 42 end notAFunction = 3");
    // executeGlobalFunction must leave this value alone, in contrast to executeFunctionByHandler,
    // which empties the stack.
    lua_pushstring(L, "caller's value");
    EXPECT_EQ(_stack->executeGlobalFunction("answer"), 42);
    EXPECT_EQ(_stack->executeGlobalFunction("notAFunction"), 0);
    EXPECT_EQ(_stack->executeGlobalFunction("missing"), 0);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "caller's value");
}

TEST_F(LuaStackTest, GuardedGlobalsCannotTurnLookupsIntoUnprotectedErrors)
{
    // From here on reading an undefined global raises. A lookup made by native code outside a
    // protected call would end in Lua's panic, so it has to avoid the metamethod or run protected.
    runLua(L, "setmetatable(_G, {__index = function(_, k) error('undefined ' .. k) end})");
    EXPECT_EQ(_stack->executeString("return 5"), 5);
    EXPECT_EQ(_stack->executeGlobalFunction("missing"), 0);
}

TEST_F(LuaStackTest, ExecuteFunctionByHandlerEmptiesTheStackEvenWithoutAFunction)
{
    // Subtraction makes the order of the arguments visible: 10 - 3 is 7, the reverse would be -7.
    const int handler = handlerFor("return function(a, b) return a - b end");
    _stack->pushInt(10);
    _stack->pushInt(3);
    EXPECT_EQ(_stack->executeFunctionByHandler(handler, 2), 7);
    EXPECT_EQ(lua_gettop(L), 0);

    _stack->pushInt(10);
    EXPECT_EQ(_stack->executeFunctionByHandler(handler + 1000, 1), 0);
    EXPECT_EQ(lua_gettop(L), 0);

    // A count below zero is no argument.
    EXPECT_EQ(_stack->executeFunctionByHandler(handlerFor("return function() return 7 end"), -1), 7);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTest, ExecuteFunctionReturnArrayCollectsResultsLastFirst)
{
    defineErrorHandler();
    // The results 1, 's', true arrive as true, 's', 1, as if popped from the top. The casts below
    // are unchecked and depend on that order.
    const int handler = handlerFor("return function(x) return x, 's', true end");
    __Array* array = __Array::create();
    _stack->pushInt(1);
    ASSERT_TRUE(_stack->executeFunctionReturnArray(handler, 1, 3, *array));
    ASSERT_EQ(array->count(), 3);
    EXPECT_TRUE(static_cast<__Bool*>(array->getObjectAtIndex(0))->getValue());
    EXPECT_EQ(static_cast<__String*>(array->getObjectAtIndex(1))->getCString(), std::string("s"));
    EXPECT_EQ(static_cast<__Double*>(array->getObjectAtIndex(2))->getValue(), 1.0);
    EXPECT_EQ(lua_gettop(L), 0);

    // Engine objects are added themselves; other values (nil, tables, plain user data) are not.
    TrackedRef* object = TrackedRef::create();
    // Four results are asked for but only the engine object is kept, so the array may end up
    // shorter than the requested count.
    const int objects = handlerFor("return function(o) return o, nil, {}, io.stdout end");
    __Array* received = __Array::create();
    _stack->pushObject(object, "cc.Ref");
    ASSERT_TRUE(_stack->executeFunctionReturnArray(objects, 1, 4, *received));
    ASSERT_EQ(received->count(), 1);
    EXPECT_EQ(received->getObjectAtIndex(0), object);
}

TEST_F(LuaStackTest, ExecuteFunctionReturnArrayEdgeCases)
{
    defineErrorHandler();
    runLua(L, "calls = 0");
    const int counting = handlerFor("return function(...) calls = calls + 1 return select('#', ...) end");
    __Array* array = __Array::create();

    // No arguments: still called, with none.
    EXPECT_TRUE(_stack->executeFunctionReturnArray(counting, 0, 1, *array));
    EXPECT_EQ(static_cast<__Double*>(array->getObjectAtIndex(0))->getValue(), 0.0);
    EXPECT_EQ(evalString(L, "return calls"), "1");

    // No results asked for: the call runs, reports false, and the error handler is gone.
    EXPECT_FALSE(_stack->executeFunctionReturnArray(counting, 0, 0, *array));
    EXPECT_EQ(evalString(L, "return calls"), "2");
    EXPECT_EQ(lua_gettop(L), 0);

    // A missing function.
    _stack->pushInt(1);
    EXPECT_FALSE(_stack->executeFunctionReturnArray(counting + 1000, 1, 1, *array));
    EXPECT_EQ(lua_gettop(L), 0);
    // Still the one element of the first call: neither the call without results nor the failed one
    // may add to the array.
    EXPECT_EQ(array->count(), 1);
}

TEST_F(LuaStackTest, ExecuteFunctionWithCallback)
{
    defineErrorHandler();
    const int handler = handlerFor("return function(a) return a, a * 2 end");
    const int failing = handlerFor("return function() error('no') end");
    // This value lies under the arguments and has to survive the calls, whatever the callback
    // leaves behind.
    lua_pushstring(L, "below");
    _stack->pushInt(21);
    int first = 0;
    int second = 0;
    EXPECT_EQ(_stack->executeFunction(handler, 1, 2,
                                      [&](lua_State* state, int count)
                                      {
                                          EXPECT_EQ(count, 2);
                                          // The last result is on top: -1 is a * 2 = 42 and -2 is
                                          // a = 21.
                                          second = static_cast<int>(lua_tointeger(state, -1));
                                          first = static_cast<int>(lua_tointeger(state, -2));
                                          lua_pop(state, 1); // leaves one result behind
                                      }),
              1);
    EXPECT_EQ(first, 21);
    EXPECT_EQ(second, 42);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");

    // A missing handler removes its arguments and reports 0.
    _stack->pushInt(1);
    _stack->pushInt(2);
    EXPECT_EQ(_stack->executeFunction(handler + 1000, 2, 1, nullptr), 0);
    EXPECT_EQ(lua_gettop(L), 1);

    EXPECT_EQ(_stack->executeFunction(failing, 0, 1, nullptr), 0);
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaStackTest, ReallocateAndRemoveScriptHandler)
{
    const int handler = handlerFor("return function() return 3 end");
    // Both ids lead to the same function, each by its own reference, so removing one leaves the
    // other callable. Reallocating the removed id gives -1.
    const int second = _stack->reallocateScriptHandler(handler);
    EXPECT_NE(second, handler);
    _stack->clean();
    _stack->removeScriptHandler(handler);
    EXPECT_FALSE(_stack->pushFunctionByHandler(handler));
    EXPECT_EQ(_stack->executeFunctionByHandler(second, 0), 3);
    EXPECT_EQ(_stack->reallocateScriptHandler(handler), -1);
    EXPECT_EQ(lua_gettop(L), 0);
}

int assertingFunction(lua_State* L)
{
    LuaStack::fromLuaState(L)->handleAssert(lua_tostring(L, 1));
    return 0;
}

TEST_F(LuaStackTest, HandleAssertRaisesOnlyInsideACallFromNativeCode)
{
    // With no call from native code running there is nothing to catch an error, so handleAssert
    // only returns false.
    EXPECT_FALSE(_stack->handleAssert("outside"));
    lua_register(L, "assertNow", assertingFunction);
    defineErrorHandler();
    EXPECT_EQ(_stack->executeString("assertNow('bad state') return 1"), 0);
    EXPECT_EQ(evalString(L, "return messages[1]:match('ASSERT FAILED ON LUA EXECUTE: .*')"),
              "ASSERT FAILED ON LUA EXECUTE: bad state");
    // lua_tostring gives null for nil, and the message then says 'unknown'.
    EXPECT_EQ(_stack->executeString("assertNow(nil) return 1"), 0);
    EXPECT_EQ(evalString(L, "return messages[2]:match('unknown') ~= nil"), "true");
}

// Lua errors raised inside native functions unwind through their C++ frames.
struct DestructionFlag
{
    bool* destroyed;
    ~DestructionFlag() { *destroyed = true; }
};

bool s_guardDestroyed = false;

int raiseWithLiveObjects(lua_State* L)
{
    DestructionFlag guard{&s_guardDestroyed};
    std::string text(64, 'x'); // heap memory that must not leak
    // luaL_error first copies the formatted text into the Lua state, so the string may be
    // destroyed while the error is on its way.
    return luaL_error(L, "raised with %s", text.c_str());
}

TEST_F(LuaStackTest, LuaErrorsUnwindNativeFrames)
{
    lua_register(L, "raise", raiseWithLiveObjects);
    s_guardDestroyed = false;
    EXPECT_EQ(_stack->executeString("raise() return 1"), 0);
    EXPECT_TRUE(s_guardDestroyed);
    s_guardDestroyed = false;
    // Here the script's own pcall catches the error, giving false and so 2; before, it went up to
    // executeString. The destructor has to run on either route.
    EXPECT_EQ(_stack->executeString("return pcall(raise) and 1 or 2"), 2);
    EXPECT_TRUE(s_guardDestroyed);
}

TEST_F(LuaStackTest, CipherSwitch)
{
    EXPECT_FALSE(_stack->isXXTEAEnabled());
    _stack->setXXTEAKeyAndSign("key", 3, "SIGN", 4);
    EXPECT_TRUE(_stack->isXXTEAEnabled());
    _stack->cleanupXXTEAKeyAndSign();
    EXPECT_FALSE(_stack->isXXTEAEnabled());

    // A null sign or a key length of zero leaves the cipher off, even though the other values are
    // usable.
    _stack->setXXTEAKeyAndSign("key", 3, nullptr, 4);
    EXPECT_FALSE(_stack->isXXTEAEnabled());
    _stack->setXXTEAKeyAndSign("key", 0, "SIGN", 4);
    EXPECT_FALSE(_stack->isXXTEAEnabled());
}

TEST_F(LuaStackTest, TheConfiguredCipherIsOnlyAsTheBuildSays)
{
    // Builds without a configured key and sign (every test build) leave the cipher off.
    const bool configured = applyConfiguredScriptCipher(*_stack);
    EXPECT_EQ(_stack->isXXTEAEnabled(), configured);
}

TEST_F(LuaStackTest, PushesExactlyOneValueEach)
{
    _stack->pushInt(-3);
    _stack->pushFloat(0.5f);
    _stack->pushLong(1L << 40);
    _stack->pushBoolean(true);
    // Without a length the text ends at the first zero byte, giving 'zero'; with one, all three
    // bytes of the next string are kept.
    _stack->pushString("zero\0terminated");
    _stack->pushString("a\0b", 3);
    _stack->pushNil();
    // A null object still takes its place on the stack, as nil, so the positions of later
    // arguments don't shift.
    _stack->pushObject(nullptr, "cc.Ref");
    ASSERT_EQ(lua_gettop(L), 8);
    EXPECT_EQ(lua_tonumber(L, 1), -3);
    EXPECT_EQ(lua_tonumber(L, 2), 0.5);
    EXPECT_EQ(lua_tonumber(L, 3), 1099511627776.0);
    EXPECT_TRUE(lua_toboolean(L, 4));
    EXPECT_STREQ(lua_tostring(L, 5), "zero");
    EXPECT_EQ(lua_objlen(L, 6), 3u);
    EXPECT_TRUE(lua_isnil(L, 7));
    EXPECT_TRUE(lua_isnil(L, 8));
}

} // namespace
} // namespace tesmo::test
