/*
 * Checks the conversions between Lua values and the engine's Value, its vector and its two kinds
 * of map. Reader tests evaluate a Lua expression and compare the result with an expected tree;
 * writer tests compare the text of what was pushed. Trees sent both ways show what a round trip
 * changes, and tables that hold themselves or nest too deeply show where the descent stops. The
 * last test covers the reader that gathers a call's arguments into one vector.
 */
#include "scripting/lua-bindings/manual/EngineValueConversions.h"

#include "scripting/ConversionTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class EngineValueTest : public ConversionTest
{
protected:
    // `result` can be filled beforehand, which lets a test see whether the reader replaces,
    // extends or leaves what the target held.
    template<class T>
    T readValue(bool (*reader)(lua_State*, int, T*), const std::string& expression, T result = T())
    {
        // The expression's value sits on top at `slot`, so an unchanged top afterwards means the
        // reader cleaned up whatever it pushed.
        const int slot = push(expression);
        EXPECT_TRUE(reader(L, slot, &result)) << expression;
        EXPECT_EQ(lua_gettop(L), slot) << expression;
        lua_settop(L, 0);
        return result;
    }

    // Needs an empty stack on entry, since the check is for a total of one value.
    template<class T>
    std::string write(void (*writer)(lua_State*, const T&), const T& value)
    {
        writer(L, value);
        EXPECT_EQ(lua_gettop(L), 1);
        return popDescription();
    }
};

TEST_F(EngineValueTest, MapReaderConvertsEachKindOfEntry)
{
    // A table with an entry 1 becomes a vector and an empty one becomes a map. The function `f`
    // has no Value form, so its entry is missing from the expected map.
    const ValueMap map = readValue(
        luaval_to_ccvaluemap, "{a = 1, b = 'x', c = true, d = {1, 2}, e = {k = 'v'}, f = print, g = {}}");
    const ValueMap expected{
        {"a", Value(1.0)},
        {"b", Value("x")},
        {"c", Value(true)},
        {"d", Value(ValueVector{Value(1.0), Value(2.0)})},
        {"e", Value(ValueMap{{"k", Value("v")}})},
        {"g", Value(ValueMap{})},
    };
    EXPECT_EQ(map, expected);

    // Number keys are taken by their text; a key that is neither is skipped.
    EXPECT_EQ(readValue(luaval_to_ccvaluemap, "{[5] = 'x', [6] = 'y', [1.5] = 'z', [true] = 'w'}"),
              (ValueMap{{"5", Value("x")}, {"6", Value("y")}, {"1.5", Value("z")}}));
    // Entries replace what the map held and leave the rest.
    EXPECT_EQ(readValue(luaval_to_ccvaluemap, "{a = 2}", ValueMap{{"a", Value(1)}, {"b", Value(3)}}),
              (ValueMap{{"a", Value(2.0)}, {"b", Value(3)}}));
}

TEST_F(EngineValueTest, IntegerKeyedMapsTakeOnlyIntegerKeys)
{
    // A text key counts if the whole of it is a decimal integer with an optional sign, so '-2' and
    // '+7' pass while '1e2', ' 8', '9x' and the empty key do not. Fractions and numbers outside
    // the 32-bit int range are dropped, but both ends of that range are kept.
    const ValueMapIntKey map =
        readValue(luaval_to_ccvaluemapintkey,
                  "{['3'] = 'x', [4] = 'y', abc = 1, ['-2'] = 'm', ['+7'] = 'p', [1.5] = 'n',"
                  " ['1e2'] = 'o', ['99999999999'] = 'q', [' 8'] = 'r', ['9x'] = 's', [''] = 't',"
                  " [-2147483648] = 'min', ['2147483647'] = 'max', [2147483648] = 'u'}");
    // The smallest int is spelled as a subtraction because 2147483648 does not fit an int literal.
    const ValueMapIntKey expected{
        {3, Value("x")},
        {4, Value("y")},
        {-2, Value("m")},
        {7, Value("p")},
        {-2147483647 - 1, Value("min")},
        {2147483647, Value("max")},
    };
    EXPECT_EQ(map, expected);

    // In these texts number keys stand in brackets, as [1]=; the bare -1 and 3 therefore show
    // string keys.
    const std::string written =
        write(ccvaluemapintkey_to_luaval, ValueMapIntKey{{3, Value("x")}, {-1, Value(2)}});
    EXPECT_EQ(written, "{-1=2,3=\"x\"}") << "the keys are strings";
    // The reader accepts such text keys, so the map survives the trip unchanged, including both
    // ends of the range.
    ccvaluemapintkey_to_luaval(L, expected);
    ValueMapIntKey back;
    EXPECT_TRUE(luaval_to_ccvaluemapintkey(L, 1, &back));
    EXPECT_EQ(back, expected);
}

TEST_F(EngineValueTest, SingleValues)
{
    // The target starts at 5 to tell two cases apart: nil overwrites it with an empty string,
    // while a function leaves the 5 in place although the reader still reports success.
    EXPECT_EQ(readValue(luaval_to_ccvalue, "nil", Value(5)), Value(""));
    EXPECT_EQ(readValue(luaval_to_ccvalue, "2.5"), Value(2.5));
    EXPECT_EQ(readValue(luaval_to_ccvalue, "'2.5'"), Value("2.5"));
    EXPECT_EQ(readValue(luaval_to_ccvalue, "false", Value(5)), Value(false));
    EXPECT_EQ(readValue(luaval_to_ccvalue, "print", Value(5)), Value(5));
    EXPECT_EQ(readValue(luaval_to_ccvalue, "{}"), Value(ValueMap{}));
    // The function is left out and the list closes up, so 'c' moves from place 3 to place 2.
    EXPECT_EQ(readValue(luaval_to_ccvalue, "{'a', print, 'c'}"), Value(ValueVector{Value("a"), Value("c")}));
    // The vector test reads entry 1 through the metatable; the entries themselves are raw.
    EXPECT_EQ(readValue(luaval_to_ccvalue, "setmetatable({}, {__index = {7}})"), Value(ValueVector{}));

    // An empty Value on its own is written as nil, but inside a container it is left out. The
    // vector of 1, empty, "a" and 2 thus becomes a list of three without a gap, which keeps Lua's
    // length operator usable on it.
    const struct
    {
        Value value;
        std::string lua;
    } writes[] = {
        {Value(), "nil"},
        {Value(static_cast<unsigned char>(7)), "7"},
        {Value(-3), "-3"},
        {Value(0.5f), "0.5"},
        {Value(2.25), "2.25"},
        {Value(true), "true"},
        {Value(std::string("a\0b", 3)), std::string("\"a\0b\"", 5)},
        {Value(ValueVector{Value(1), Value(), Value("a"), Value(static_cast<unsigned char>(2))}),
         "{[1]=1,[2]=\"a\",[3]=2}"},
        {Value(ValueMap{{"gone", Value()}, {"kept", Value(1)}}), "{kept=1}"},
        {Value(ValueMapIntKey{{1, Value()}, {2, Value(false)}}), "{2=false}"},
    };
    for (const auto& w : writes)
        EXPECT_EQ(write(ccvalue_to_luaval, w.value), w.lua) << w.lua;
}

TEST_F(EngineValueTest, ValueTreesRoundTripNormalised)
{
    // The tree mixes every container kind with int, float, byte, string and bool leaves, so that
    // each change made by the round trip appears in `normalised`.
    const ValueMap tree{
        {"list", Value(ValueVector{Value(1), Value(2.5f), Value("s"), Value(true),
                                   Value(ValueMap{{"k", Value(3)}}), Value(ValueVector{})})},
        {"empty", Value(ValueMap{})},
        {"ints", Value(ValueMapIntKey{{1, Value("a")}, {-5, Value(ValueMap{{"z", Value(false)}})}})},
        {"nested",
         Value(ValueVector{Value(ValueVector{Value(ValueVector{Value(static_cast<unsigned char>(9))})})})},
    };
    // Numbers come back as doubles, empty tables as maps, integer keys as their text.
    const ValueMap normalised{
        {"list", Value(ValueVector{Value(1.0), Value(2.5), Value("s"), Value(true),
                                   Value(ValueMap{{"k", Value(3.0)}}), Value(ValueMap{})})},
        {"empty", Value(ValueMap{})},
        {"ints", Value(ValueMap{{"1", Value("a")}, {"-5", Value(ValueMap{{"z", Value(false)}})}})},
        {"nested", Value(ValueVector{Value(ValueVector{Value(ValueVector{Value(9.0)})})})},
    };
    ccvaluemap_to_luaval(L, tree);
    ASSERT_EQ(lua_gettop(L), 1);
    ValueMap back;
    EXPECT_TRUE(luaval_to_ccvaluemap(L, 1, &back));
    EXPECT_EQ(back, normalised);
    lua_settop(L, 0);

    // The stack was cleared just before, so the new table is at slot 1. The empty Value in the
    // middle is dropped, and three entries come back as two.
    ccvaluevector_to_luaval(L, ValueVector{Value(tree), Value(), Value(4)});
    ValueVector vector;
    EXPECT_TRUE(luaval_to_ccvaluevector(L, 1, &vector));
    EXPECT_EQ(vector, (ValueVector{Value(normalised), Value(4.0)}));
}

TEST_F(EngineValueTest, SelfHoldingAndDeepTablesEndTheDescent)
{
    // `t` is met again both directly under `self` and inside `list`. Both meetings are skipped,
    // which leaves 2 as the first entry of the list.
    EXPECT_EQ(readValue(luaval_to_ccvaluemap,
                        "(function() local t = {x = 1} t.self = t t.list = {t, 2} return t end)()"),
              (ValueMap{{"x", Value(1.0)}, {"list", Value(ValueVector{Value(2.0)})}}));

    // A chain of over a thousand nested tables, each holding the next as its entry 1.
    const ValueVector deep =
        readValue(luaval_to_ccvaluevector,
                  "(function() local t = {} local top = t for i = 1, 1000 do t[1] = {} t = t[1] end"
                  " return {top} end)()");
    int depth = 0;
    const ValueVector* level = &deep;
    // Counts the steps down from the outermost vector, which is not counted itself. With a limit
    // of 3 there would be three vectors and two steps, hence the limit minus one below.
    while (!level->empty() && level->front().getType() == Value::Type::VECTOR)
    {
        level = &level->front().asValueVector();
        ++depth;
    }
    EXPECT_EQ(depth, kMaxValueNesting - 1);

    // Writing a tree deeper than the limit leaves the deep part out.
    Value tree = Value(ValueVector{});
    // Wraps the empty vector 50 times more than the limit, so the writer has to cut the tree.
    for (int i = 0; i < kMaxValueNesting + 50; ++i)
        tree = Value(ValueVector{tree});
    ccvalue_to_luaval(L, tree);
    ASSERT_EQ(lua_gettop(L), 1);
    // Storing the table in a global also pops it. The script then counts steps in the same way as
    // the loop above.
    lua_setglobal(L, "deep");
    EXPECT_EQ(evalString(L, "local d = 0 local t = deep while t[1] do t = t[1] d = d + 1 end return d"),
              std::to_string(kMaxValueNesting - 1));
}

TEST_F(EngineValueTest, ContainerReadersRefuseOtherValues)
{
    // The vector and the value are filled beforehand so that the checks at the end can show they
    // were left alone.
    ValueVector vector{Value(1)};
    ValueMap map;
    ValueMapIntKey intKeyMap;
    Value value(3);
    push("'text'");
    EXPECT_FALSE(luaval_to_ccvaluevector(L, 1, &vector));
    EXPECT_FALSE(luaval_to_ccvaluemap(L, 1, &map));
    EXPECT_FALSE(luaval_to_ccvaluemapintkey(L, 1, &intKeyMap));
    // Slot 2 lies above the top of the stack, so there is no value to read.
    EXPECT_FALSE(luaval_to_ccvaluevector(L, 2, &vector));
    EXPECT_FALSE(luaval_to_ccvaluemap(L, 1, nullptr));
    EXPECT_FALSE(luaval_to_ccvalue(nullptr, 1, &value));
    // For an absent slot the single-value reader reports success and keeps the 3, unlike an actual
    // nil, which would give an empty string.
    EXPECT_TRUE(luaval_to_ccvalue(L, 5, &value));
    EXPECT_EQ(vector, ValueVector{Value(1)});
    EXPECT_EQ(value, Value(3));
}

// Lua calls this as gather(...) and gets back what the reader made of its arguments.
int gatherArguments(lua_State* L)
{
    lua_pushnil(L);
    lua_insert(L, 1); // the arguments now start at 2, as after a self
    ValueVector gathered;
    // The count leaves out the nil put in front: gather(2, nil, 'x') has a top of 4 here and
    // passes 3.
    const bool ok = luavals_variadic_to_ccvaluevector(L, lua_gettop(L) - 1, &gathered);
    lua_pushboolean(L, ok);
    // The table goes on top of the boolean, so returning 2 hands Lua the success flag first and
    // the vector second.
    ccvaluevector_to_luaval(L, gathered);
    return 2;
}

TEST_F(EngineValueTest, VariadicArgumentsBecomeAVector)
{
    lua_register(L, "gather", gatherArguments);
    // The nil argument is skipped, not turned into an empty string: the result has length 2, then
    // 2 and 'x', which reads "true" "2" "2" "x".
    EXPECT_EQ(evalString(L, "local ok, v = gather(2, nil, 'x') return tostring(ok) .. #v .. v[1] .. v[2]"),
              "true22x");
    // With no arguments the count is 0; the reader reports failure and the vector stays empty.
    EXPECT_EQ(evalString(L, "local ok, v = gather() return tostring(ok) .. #v"), "false0");
    // The function is skipped, so the table moves up to v[1].
    EXPECT_EQ(evalString(L, "local ok, v = gather(print, {a = {1}}) return v[1].a[1]"), "1");
    ValueVector vector;
    // A negative count reports success, unlike the count of 0 above, but adds nothing either. A
    // null state is refused.
    EXPECT_TRUE(luavals_variadic_to_ccvaluevector(L, -3, &vector));
    EXPECT_FALSE(luavals_variadic_to_ccvaluevector(nullptr, 1, &vector));
    EXPECT_TRUE(vector.empty());
}

} // namespace
} // namespace tesmo::test
