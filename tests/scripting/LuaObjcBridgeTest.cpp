/*
 * Drives LuaObjcBridge.callStaticMethod from Lua against a native class that the fixture registers
 * under one name and removes again after each test. A call travels from a Lua argument list
 * through the class registry to a C++ lambda, and comes back as a success flag plus a value or a
 * failure code. The fixture turns both into one line of text, so tests can be written as tables of
 * arguments and expected answers. Other tests follow errors, dictionaries and the functions handed
 * over as ids.
 */
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"

#include "platform/linux/NativeClassRegistry.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace tesmo::test
{
namespace
{

using platform::NativeClassRegistry;
using platform::NativeDictionary;
using platform::NativeValue;
namespace NativeType = platform::NativeType;

constexpr const char* kProbe = "BridgeProbe";

// A native class whose methods capture their argument and answer what the tests set.
class LuaObjcBridgeTest : public LuaEngineTest
{
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        // The captured dictionary is static because the registered lambdas carry no fixture
        // pointer, so a value from an earlier test has to be dropped here.
        s_captured.reset();
        NativeClassRegistry& registry = NativeClassRegistry::getInstance();
        registry.addClassMethod(
            kProbe, "capture:", NativeType::Void,
            [](const NativeDictionary* argument)
            {
                // A null argument is stored as a dictionary with the single key "null", which
                // keeps it distinct from a method that never ran and left the optional empty.
                s_captured = argument != nullptr ? *argument : NativeDictionary{{"null", NativeValue()}};
                return NativeValue();
            });
        registry.addClassMethod(kProbe, "fail", NativeType::Void,
                                [](const NativeDictionary*) -> NativeValue
                                { throw std::runtime_error("disk on fire"); });
        registry.addClassMethod(kProbe, "raiseLuaError", NativeType::Void,
                                [](const NativeDictionary*)
                                {
                                    luaL_error(LuaBridge::getLuaState(), "raised inside the method");
                                    return NativeValue();
                                });
    }

    void TearDown() override
    {
        // The registry is a singleton that outlives the fixture, so the class has to be removed by
        // hand.
        NativeClassRegistry::getInstance().removeClass(kProbe);
        LuaEngineTest::TearDown();
    }

    // Adds a method without argument that answers the value under the result type.
    static void answer(const char* selector, char resultType, NativeValue value)
    {
        // The lambda holds its own copy of the value, so the method stays callable after answer()
        // has returned.
        NativeClassRegistry::getInstance().addClassMethod(kProbe, selector, resultType,
                                                          [value](const NativeDictionary*) { return value; });
    }

    // Calls the bridge with the Lua argument list and gives both results as text.
    std::string call(const std::string& arguments)
    {
        // Numbers are printed with 17 significant digits, enough to tell any two doubles apart, so
        // a result that lost precision on its way shows up in the text. Other results go through
        // tostring.
        const std::string code = "local ok, result = LuaObjcBridge.callStaticMethod(" + arguments +
                                 ") return tostring(ok) .. ' ' .. (type(result) == 'number' and "
                                 "string.format('%.17g', result) or tostring(result))";
        return evalString(L, code.c_str());
    }

    static inline std::optional<NativeDictionary> s_captured;
};

TEST_F(LuaObjcBridgeTest, FailuresGiveFalseAndTheirCode)
{
    answer("getNumber", NativeType::Int, NativeValue::integer(1));
    // A wrong argument count or type gives -1, an unknown class -2, a malformed selector -3 and a
    // missing method -5. The number 42 passes as a class name, since Lua converts numbers to
    // strings, and so fails as unknown rather than as a wrong type.
    const std::pair<const char*, const char*> cases[] = {
        {"'BridgeProbe', 'getNumber'", "false -1"},
        {"'BridgeProbe', 'getNumber', nil, nil", "false -1"},
        {"{}, 'getNumber', nil", "false -1"},
        {"'BridgeProbe', true, nil", "false -1"},
        {"'NoSuchClass', 'getNumber', nil", "false -2"},
        {"42, 'getNumber', nil", "false -2"},
        {"'BridgeProbe', '', nil", "false -3"},
        {"'BridgeProbe', 'get number', nil", "false -3"},
        {"'BridgeProbe', 'noSuchMethod', nil", "false -5"},
        // With nil the selector takes no argument, and no such method exists.
        {"'BridgeProbe', 'capture', nil", "false -5"},
        // With a table it takes one.
        {"'BridgeProbe', 'getNumber', {}", "false -5"},
        {"'BridgeProbe', 'getNumber', nil", "true 1"},
    };
    for (const auto& [arguments, expected] : cases)
    {
        EXPECT_EQ(call(arguments), expected) << arguments;
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(LuaObjcBridgeTest, ANativeFailureGivesMinusFourAndOneLogLine)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(call("'BridgeProbe', 'fail', nil"), "false -4");
    // The script gets only the code while the exception's text goes to the log; comparing the
    // whole output also proves that nothing else was printed.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tesmo: EXCEPTION THROW: disk on fire\n");
}

TEST_F(LuaObjcBridgeTest, ALuaErrorInsideAMethodReachesTheScript)
{
    // Unlike a C++ exception, a Lua error isn't turned into -4: it passes through the bridge to
    // the pcall. Its text has no source position in front, because luaL_error adds one only when
    // the function raising it is a Lua function.
    EXPECT_EQ(evalString(L, "local ok, message = pcall(LuaObjcBridge.callStaticMethod, 'BridgeProbe', "
                            "'raiseLuaError', nil) return tostring(ok) .. ' ' .. message"),
              "false raised inside the method");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaObjcBridgeTest, ATableBecomesADictionaryByKeyText)
{
    runLua(L, "f = function() end g = function() end");
    // Eleven entries go in and nine come out: the one with a table as its value and the one with a
    // table as its key are left out. List positions become the keys "1" and "2", and 1.5 becomes
    // "1.5".
    EXPECT_EQ(call("'BridgeProbe', 'capture', {url = 'u', 10, 20, [1.5] = true, order = 2^24 + 1, "
                   "skipped = {}, [{}] = 'table key', fn = f, again = f, other = g, text = 'h\\195\\169'}"),
              "true nil");
    ASSERT_TRUE(s_captured.has_value());
    const NativeDictionary& captured = *s_captured;
    EXPECT_EQ(captured.size(), 9u);
    EXPECT_EQ(captured.at("url").stringValue(), "u");
    EXPECT_EQ(captured.at("1").doubleValue(), 10.0);
    EXPECT_EQ(captured.at("2").doubleValue(), 20.0);
    EXPECT_EQ(captured.at("1.5").getNumberType(), NativeType::Bool);
    EXPECT_TRUE(captured.at("1.5").boolValue());
    // Numbers keep double precision: an order id above 2^24 arrives unchanged.
    EXPECT_EQ(captured.at("order").doubleValue(), 16777217.0);
    EXPECT_EQ(captured.at("order").stringValue(), "16777217");
    EXPECT_EQ(captured.at("text").stringValue(), "h\xC3\xA9");
    EXPECT_EQ(captured.count("skipped"), 0u);

    // Functions arrive as bridge ids: the same function twice as the same id.
    const int fnId = captured.at("fn").intValue();
    EXPECT_GT(fnId, 0);
    EXPECT_EQ(captured.at("again").intValue(), fnId);
    EXPECT_NE(captured.at("other").intValue(), fnId);
    lua_settop(L, 0);
    // The call answers -1 and leaves the function on top of the stack. With f pushed above it, the
    // two are compared by identity.
    ASSERT_EQ(LuaBridge::pushLuaFunctionById(fnId), -1);
    lua_getglobal(L, "f");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
}

TEST_F(LuaObjcBridgeTest, ResultsArriveByTheirType)
{
    // The declared type decides, not the value: a Void method yields nil although its body answers
    // 5. Under Object the value's own kind decides instead. 2^40 + 3 doesn't fit 32 bits and
    // 16777217 doesn't fit a float exactly, so a narrowing step on the way would change the text.
    answer("nothing", NativeType::Void, NativeValue::integer(5));
    answer("yes", NativeType::Bool, NativeValue::boolean(true));
    answer("count", NativeType::Int, NativeValue::integer(-7));
    answer("bigCount", NativeType::LongLong, NativeValue::longLong((int64_t{1} << 40) + 3));
    answer("ratio", NativeType::Float, NativeValue::floatNumber(0.5f));
    answer("precise", NativeType::Double, NativeValue::doubleNumber(16777217.0));
    answer("name", NativeType::Object, NativeValue::string("tremlind"));
    answer("none", NativeType::Object, NativeValue());
    answer("wholeObject", NativeType::Object, NativeValue::longLong((int64_t{1} << 40) + 3));
    answer("realObject", NativeType::Object, NativeValue::doubleNumber(16777217.5));
    answer("flagObject", NativeType::Object, NativeValue::boolean(false));
    answer("setFlagObject", NativeType::Object, NativeValue::boolean(true));
    answer("opaque", NativeType::Object, NativeValue::object("<a window>"));
    const std::pair<const char*, const char*> cases[] = {
        {"nothing", "true nil"},
        {"yes", "true true"},
        {"count", "true -7"},
        {"bigCount", "true 1099511627779"},
        {"ratio", "true 0.5"},
        {"precise", "true 16777217"},
        {"name", "true tremlind"},
        {"none", "true nil"},
        {"wholeObject", "true 1099511627779"},
        {"realObject", "true 16777217.5"},
        {"flagObject", "true false"},
        {"setFlagObject", "true true"},
        {"opaque", "true <a window>"},
    };
    for (const auto& [method, expected] : cases)
        EXPECT_EQ(call(std::string("'BridgeProbe', '") + method + "', nil"), expected) << method;
}

TEST_F(LuaObjcBridgeTest, AnUnsupportedResultTypeGivesNilAndALogLine)
{
    // The call still counts as a success: the script loses the value but gets no failure code.
    answer("shortNumber", 's', NativeValue::integer(3));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(call("'BridgeProbe', 'shortNumber', nil"), "true nil");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tesmo: not support return type = s\n");
}

TEST_F(LuaObjcBridgeTest, ADictionaryResultBecomesATable)
{
    answer("profile", NativeType::Object,
           NativeValue::dictionary(
               {{"name", NativeValue::string("Ann")},
                {"level", NativeValue::integer(12)},
                {"inner", NativeValue::dictionary({{"city", NativeValue::string("Oslo")}})}}));
    // Counting the keys makes sure that the table has just the three entries given, and
    // t.inner.city shows that nested dictionaries are converted too.
    EXPECT_EQ(evalString(L, "local ok, t = LuaObjcBridge.callStaticMethod('BridgeProbe', 'profile', nil) "
                            "local keys = 0 for _ in pairs(t) do keys = keys + 1 end "
                            "return table.concat({tostring(ok), t.name, t.level, t.inner.city, keys}, ' ')"),
              "true Ann 12 Oslo 3");
}

TEST_F(LuaObjcBridgeTest, OnlyRegisteredMethodsAreCallable)
{
    // Refusals happen at registration and return false, so the calls below find nothing:
    // BridgeProbe exists but lacks the methods and gives -5, while 'Bad Class' was never added and
    // gives -2.
    NativeClassRegistry& registry = NativeClassRegistry::getInstance();
    EXPECT_FALSE(registry.addClassMethod(kProbe, "two:arguments:", NativeType::Void,
                                         [](const NativeDictionary*) { return NativeValue(); }));
    EXPECT_FALSE(registry.addClassMethod("Bad Class", "method", NativeType::Void,
                                         [](const NativeDictionary*) { return NativeValue(); }));
    EXPECT_FALSE(registry.addClassMethod(kProbe, "noBody", NativeType::Void, nullptr));
    EXPECT_EQ(call("'BridgeProbe', 'noBody', nil"), "false -5");
    EXPECT_EQ(call("'BridgeProbe', 'two:arguments', {}"), "false -5");
    EXPECT_EQ(call("'Bad Class', 'method', nil"), "false -2");
}

} // namespace
} // namespace tesmo::test
