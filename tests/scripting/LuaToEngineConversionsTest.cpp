/*
 * Checks how Lua values become engine values: numbers, booleans, strings, math and colour tables,
 * font settings, matrices and arrays. Most checks go through the fixture's read(), which pushes
 * the value of a Lua expression, runs one reader on it, verifies that the stack is unchanged and
 * then empties it. Tests that need the Lua value after the conversion, or a slot that holds none,
 * use push() and call the reader themselves. One test calls a reader from a script instead, to see
 * an error raised in the middle of a conversion arrive there. Result variables usually start with
 * telltale values, so a field that was written can be told from one left alone.
 */
#include "scripting/lua-bindings/manual/LuaToEngineConversions.h"

#include "scripting/ConversionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// One row for expectNumbers(). A double holds every 32-bit integer exactly, so one row type serves
// the integer readers as well as the floating-point one; when ok is false the expected column is
// ignored.
struct NumberCase
{
    const char* lua;
    bool ok;
    double expected; // when ok
};

// read() empties the whole stack before it returns, so whatever a reader stores must not depend on
// the Lua value staying reachable.
class LuaToEngineTest : public ConversionTest
{
protected:
    // Pushes the expression, reads it and checks that the stack, the value's slot included,
    // is as it was.
    template<class T, class Reader>
    bool read(const std::string& expression, Reader reader, T* out)
    {
        const int slot = push(expression);
        // The type is noted first because lua_tolstring turns a number into a string in its own
        // slot. A reader that used it on the slot directly would change the script's value, and
        // the comparison after the call would show it.
        const int typeBefore = lua_type(L, slot);
        const bool ok = reader(L, slot, out);
        EXPECT_EQ(lua_gettop(L), slot) << expression;
        EXPECT_EQ(lua_type(L, slot), typeBefore) << expression;
        lua_settop(L, 0);
        return ok;
    }

    // A failed read leaves the result as it was (42).
    template<class T>
    void expectNumbers(bool (*reader)(lua_State*, int, T*), const char* name,
                       std::initializer_list<NumberCase> cases)
    {
        for (const NumberCase& c : cases)
        {
            // A fresh 42 for each row keeps a failed read from passing on the result of the row
            // before it.
            T out = T(42);
            EXPECT_EQ(read(c.lua, reader, &out), c.ok) << name << " of " << c.lua;
            EXPECT_EQ(static_cast<double>(out), c.ok ? c.expected : 42.0) << name << " of " << c.lua;
        }
    }
};

TEST_F(LuaToEngineTest, IntegerReadersTruncateAndSaturate)
{
    // Fractions are cut toward zero, and strings go by Lua's own number syntax, so '0x10' gives
    // 16. 3e10 does not fit in an int and ends at the nearest limit, 2147483647, while the NaN
    // from 0/0 gives 0 and still counts as a success.
    expectNumbers<int>(luaval_to_int32, "int32",
                       {{"3.9", true, 3},
                        {"-3.9", true, -3},
                        {"'12'", true, 12},
                        {"'0x10'", true, 16},
                        {"3e10", true, 2147483647},
                        {"-3e10", true, -2147483648.0},
                        {"0/0", true, 0},
                        {"'abc'", false, 0},
                        {"true", false, 0},
                        {"nil", false, 0},
                        {"{}", false, 0}});
    // The unsigned reader stops at its limits too: -5 becomes 0 and 5e9 becomes 4294967295.
    expectNumbers<unsigned int>(
        luaval_to_uint32, "uint32",
        {{"-5", true, 0}, {"5e9", true, 4294967295.0}, {"7.9", true, 7}, {"'x'", false, 0}});
    // The 16-bit reader wraps instead of stopping at a limit: 70000 - 65536 = 4464, and -1 becomes
    // 65535.
    expectNumbers<uint16_t>(
        luaval_to_uint16, "uint16",
        {{"70000", true, 4464}, {"-1", true, 65535}, {"65536", true, 0}, {"false", false, 0}});
    // The 3e10 row holds only where long has 64 bits.
    expectNumbers<long>(luaval_to_long, "long", {{"-3.9", true, -3}, {"3e10", true, 3e10}, {"{}", false, 0}});
    // The largest 64-bit value has no exact double. The literal and the cast in expectNumbers()
    // both round to 2 to the power of 63, so the comparison still matches.
    expectNumbers<ssize_t>(luaval_to_ssize, "ssize",
                           {{"1e300", true, 9223372036854775807.0}, {"'8'", true, 8}});
    expectNumbers<double>(luaval_to_number, "number",
                          {{"2.5", true, 2.5}, {"' -1.5 '", true, -1.5}, {"nil", false, 0}});
}

TEST_F(LuaToEngineTest, BooleanAcceptsBooleansAndNilOnly)
{
    // Lua's truth rule does not apply: 1 counts as true in a script but is refused here. The
    // result starts as true, so the false and nil rows prove a write and the refused rows prove
    // that nothing was written.
    const struct
    {
        const char* lua;
        bool ok;
        bool expected;
    } cases[] = {{"true", true, true}, {"false", true, false},  {"nil", true, false},
                 {"1", false, true},   {"'true'", false, true}, {"{}", false, true}};
    for (const auto& c : cases)
    {
        bool out = true;
        EXPECT_EQ(read(c.lua, luaval_to_boolean, &out), c.ok) << c.lua;
        EXPECT_EQ(out, c.expected) << c.lua;
    }
}

TEST_F(LuaToEngineTest, StringsTakeTextNumbersAndNil)
{
    // The zero byte is doubly escaped so that Lua, not C++, interprets it. The expected string
    // needs its explicit length of 3, since the constructor without one would stop at the zero and
    // give just "a".
    const struct
    {
        const char* lua;
        bool ok;
        std::string expected;
    } cases[] = {
        {"'text'", true, "text"},
        {"12", true, "12"},
        {"1.5", true, "1.5"},
        {"nil", true, ""},
        {"'a\\0b'", true, std::string("a\0b", 3)},
        {"{}", false, "kept"},
        {"true", false, "kept"},
    };
    for (const auto& c : cases)
    {
        std::string out = "kept";
        EXPECT_EQ(read(c.lua, luaval_to_std_string, &out), c.ok) << c.lua;
        EXPECT_EQ(out, c.expected) << c.lua;
    }
}

TEST_F(LuaToEngineTest, ScalarReadersRefuseMissingArgumentsAndNullResults)
{
    // With a single value on the stack, index 2 lies above the top and -2 below the bottom. Index
    // 0 is never valid, and LUA_GLOBALSINDEX is a pseudo-index rather than an argument slot.
    push("7");
    int value = 1;
    std::string text = "kept";
    bool flag = true;
    EXPECT_FALSE(luaval_to_int32(L, 2, &value));
    EXPECT_FALSE(luaval_to_std_string(L, 2, &text));
    EXPECT_FALSE(luaval_to_boolean(L, 2, &flag));
    EXPECT_FALSE(luaval_to_int32(L, -2, &value));
    EXPECT_FALSE(luaval_to_int32(L, 0, &value));
    EXPECT_FALSE(luaval_to_int32(L, LUA_GLOBALSINDEX, &value));
    EXPECT_FALSE(luaval_to_int32(L, 1, nullptr));
    // A null state must be refused before any Lua call, because the Lua API does not check for it.
    EXPECT_FALSE(luaval_to_int32(nullptr, 1, &value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(flag);
    // Relative indexes name the same value.
    EXPECT_TRUE(luaval_to_int32(L, -1, &value));
    EXPECT_EQ(value, 7);
}

TEST_F(LuaToEngineTest, MathAndColourTables)
{
    // Starting from (9, 9) shows that a missing y is written as 0 and does not keep its old value.
    Vec2 vec2(9, 9);
    EXPECT_TRUE(read("{x = 3}", luaval_to_vec2, &vec2));
    EXPECT_EQ(vec2, Vec2(3, 0));
    // A numeric string counts as its number, and a field of another type counts as 0 without
    // failing the whole read.
    EXPECT_TRUE(read("{x = '4', y = true}", luaval_to_vec2, &vec2));
    EXPECT_EQ(vec2, Vec2(4, 0));
    // Fields are looked up with metamethods, so an empty table whose __index answers 7 fills both
    // coordinates. A raw lookup would give (0, 0).
    EXPECT_TRUE(read("setmetatable({}, {__index = function() return 7 end})", luaval_to_vec2, &vec2));
    EXPECT_EQ(vec2, Vec2(7, 7));
    EXPECT_FALSE(read("5", luaval_to_vec2, &vec2));
    EXPECT_EQ(vec2, Vec2(7, 7));

    Vec3 vec3;
    EXPECT_TRUE(read("{x = 1, y = 2, z = 3}", luaval_to_vec3, &vec3));
    EXPECT_EQ(vec3, Vec3(1, 2, 3));
    Vec4 vec4;
    EXPECT_TRUE(read("{x = 1, y = 2, z = 3, w = 4}", luaval_to_vec4, &vec4));
    EXPECT_EQ(vec4, Vec4(1, 2, 3, 4));
    Size size;
    EXPECT_TRUE(read("{width = 5, height = '6'}", luaval_to_size, &size));
    EXPECT_EQ(size, Size(5, 6));
    Rect rect;
    EXPECT_TRUE(read("{x = 1, y = 2, width = 3, height = 4}", luaval_to_rect, &rect));
    EXPECT_EQ(rect.origin, Vec2(1, 2));
    EXPECT_EQ(rect.size, Size(3, 4));
    AffineTransform transform;
    EXPECT_TRUE(read("{a = 1, b = 2, c = 3, d = 4, tx = 5, ty = 6}", luaval_to_affinetransform, &transform));
    EXPECT_EQ(transform, AffineTransform(1, 2, 3, 4, 5, 6));

    Color3B color3b;
    // Byte channels wrap as the 16-bit reader does: 300 - 256 = 44, -1 becomes 255, and 12.7 is
    // cut to 12.
    EXPECT_TRUE(read("{r = 300, g = -1, b = 12.7}", luaval_to_color3b, &color3b));
    EXPECT_EQ(color3b, Color3B(44, 255, 12));
    Color4B color4b;
    // 1e12 is a multiple of 256, so wrapping alone would give 0. The 255 fits a value first held
    // at an integer limit such as 2147483647, whose low byte is 255. NaN gives 0.
    EXPECT_TRUE(read("{r = 256, g = 1e12, b = 0/0, a = -1}", luaval_to_color4b, &color4b));
    EXPECT_EQ(color4b, Color4B(0, 255, 0, 255));
    Color4F color4f;
    // Float channels are not limited to the range 0 to 1: an alpha of 2 stays 2, and the missing g
    // and b become 0.
    EXPECT_TRUE(read("{r = 0.5, a = 2}", luaval_to_color4f, &color4f));
    EXPECT_EQ(color4f, Color4F(0.5f, 0, 0, 2));
    EXPECT_FALSE(read("'red'", luaval_to_color4f, &color4f));
}

// Bindings as scripts call them: the argument at 1, the result returned.
int readFontSize(lua_State* L)
{
    FontDefinition font;
    // The reader runs before its result is pushed, so it sees only the script's arguments on the
    // stack.
    lua_pushboolean(L, luaval_to_fontdefinition(L, 1, &font));
    lua_pushinteger(L, font._fontSize);
    return 2;
}

TEST_F(LuaToEngineTest, AMetamethodErrorReachesTheScriptIntact)
{
    lua_register(L, "readFontSize", readFontSize);
    // Level 0 keeps Lua from adding a position to the message, so the text can be compared
    // exactly. The key in it also shows that fontName is the first field looked up.
    EXPECT_EQ(evalString(L, "local ok, err = pcall(readFontSize,"
                            " setmetatable({}, {__index = function(t, k) error('no ' .. k, 0) end}))"
                            " return tostring(ok) .. ' ' .. err"),
              "false no fontName");
    EXPECT_EQ(evalString(L, "local ok, size = readFontSize({fontSize = 20}) return tostring(ok) .. size"),
              "true20");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaToEngineTest, FontDefinitionDefaultsAndSwitchedEffects)
{
    // These three settings differ from the defaults, so an empty table has to reset them and not
    // merely leave them alone.
    FontDefinition font;
    font._shadow._shadowEnabled = true;
    font._stroke._strokeEnabled = true;
    font._fontFillColor = Color3B::RED;
    ASSERT_TRUE(read("{}", luaval_to_fontdefinition, &font));
    EXPECT_EQ(font._fontName, "");
    EXPECT_EQ(font._fontSize, 32);
    EXPECT_EQ(font._alignment, TextHAlignment::LEFT);
    EXPECT_EQ(font._vertAlignment, TextVAlignment::TOP);
    EXPECT_EQ(font._fontFillColor, Color3B::WHITE);
    EXPECT_FALSE(font._shadow._shadowEnabled);
    EXPECT_FALSE(font._stroke._strokeEnabled);

    font = FontDefinition();
    // A key that is present but unusable is not treated as missing: fontSize 'x' gives 0, whereas
    // no fontSize gives 32. Alignments go through the same number rules, so 2.9 is cut to 2
    // (RIGHT) and '1' gives CENTER.
    ASSERT_TRUE(read("{fontName = 12, fontSize = 'x', fontAlignmentH = 2.9, fontAlignmentV = '1',"
                     " fontFillColor = {r = 255, g = 0, b = 0}, fontDimensions = {width = 100, height = 50}}",
                     luaval_to_fontdefinition, &font));
    EXPECT_EQ(font._fontName, "12");
    EXPECT_EQ(font._fontSize, 0);
    EXPECT_EQ(font._alignment, TextHAlignment::RIGHT);
    EXPECT_EQ(font._vertAlignment, TextVAlignment::CENTER);
    EXPECT_EQ(font._fontFillColor, Color3B::RED);
    EXPECT_EQ(font._dimensions, Size(100, 50));

    font = FontDefinition();
    // Switching the shadow on without further keys fills in an offset of 5 by 5, a blur of 1 and
    // an opacity of 1. A fill colour that is not a table falls back to white.
    ASSERT_TRUE(read("{shadowEnabled = true, fontFillColor = 5}", luaval_to_fontdefinition, &font));
    EXPECT_TRUE(font._shadow._shadowEnabled);
    EXPECT_EQ(font._shadow._shadowOffset, Size(5, 5));
    EXPECT_EQ(font._shadow._shadowBlur, 1.0f);
    EXPECT_EQ(font._shadow._shadowOpacity, 1.0f);
    EXPECT_EQ(font._fontFillColor, Color3B::WHITE);

    font = FontDefinition();
    // The presence of shadowEnabled decides whether the other shadow keys are read, not its value:
    // with false, the blur of 3 is still stored.
    ASSERT_TRUE(read("{shadowEnabled = false, shadowBlur = 3, shadowOffset = {width = 1}}",
                     luaval_to_fontdefinition, &font));
    EXPECT_FALSE(font._shadow._shadowEnabled);
    EXPECT_EQ(font._shadow._shadowBlur, 3.0f);
    EXPECT_EQ(font._shadow._shadowOffset, Size(1, 0));

    // Without the switch the shadow keys are not read; a stroke switched off keeps its size.
    font = FontDefinition();
    // The stroke follows a different rule from the shadow: with strokeEnabled = false the given
    // size of 9 is ignored, and the fresh definition's 0 remains.
    ASSERT_TRUE(
        read("{shadowBlur = 3, strokeEnabled = false, strokeSize = 9}", luaval_to_fontdefinition, &font));
    EXPECT_EQ(font._shadow._shadowBlur, 0.0f);
    EXPECT_EQ(font._stroke._strokeSize, 0.0f);

    font = FontDefinition();
    ASSERT_TRUE(read("{strokeEnabled = true}", luaval_to_fontdefinition, &font));
    EXPECT_TRUE(font._stroke._strokeEnabled);
    EXPECT_EQ(font._stroke._strokeColor, Color3B::BLUE);
    EXPECT_EQ(font._stroke._strokeSize, 1.0f);
    ASSERT_TRUE(read("{strokeEnabled = true, strokeColor = {r = 1, g = 2, b = 3}, strokeSize = 2.5}",
                     luaval_to_fontdefinition, &font));
    EXPECT_EQ(font._stroke._strokeColor, Color3B(1, 2, 3));
    EXPECT_EQ(font._stroke._strokeSize, 2.5f);

    EXPECT_FALSE(read("'Arial'", luaval_to_fontdefinition, &font));
}

TEST_F(LuaToEngineTest, TTFConfigurationSetsEveryFieldAndOwnsItsTexts)
{
    // Every argument differs from what an empty table yields, so the comparison below notices a
    // field that keeps its old value.
    TTFConfig config("old.ttf", 40, GlyphCollection::ASCII, "xyz", true, 3);
    ASSERT_TRUE(read("{}", luaval_to_ttfconfig, &config));
    EXPECT_EQ(config, TTFConfig("", 0, GlyphCollection::NEHE, "", false, 0));

    // Each field follows the scalar rules: the number 12 becomes the text "12", 2.7 is cut to 2,
    // and 1 is no boolean, so the distance field stays off.
    ASSERT_TRUE(read("{fontFilePath = 'a.ttf', fontSize = '20', glyphs = 3, customGlyphs = 12,"
                     " distanceFieldEnabled = 1, outlineSize = 2.7}",
                     luaval_to_ttfconfig, &config));
    EXPECT_EQ(config, TTFConfig("a.ttf", 20, GlyphCollection::CUSTOM, "12", false, 2));
    ASSERT_TRUE(read("{distanceFieldEnabled = true, fontSize = {}}", luaval_to_ttfconfig, &config));
    EXPECT_TRUE(config.distanceFieldEnabled);
    EXPECT_EQ(config.fontSize, 0);

    // The glyph text outlives the script's string.
    runLua(L, "glyphTable = {customGlyphs = string.rep('glyph', 40)}");
    const int slot = push("glyphTable");
    ASSERT_TRUE(luaval_to_ttfconfig(L, slot, &config));
    // The table must leave the stack as well as the global, or it would keep the string alive
    // through the collection below.
    lua_settop(L, 0);
    // string.rep builds the text at run time, so no constant of the chunk holds it. Once it is
    // collected, a configuration that had kept Lua's pointer would refer to freed memory.
    runLua(L, "glyphTable = nil collectgarbage() collectgarbage()");
    std::string glyphs;
    for (int i = 0; i < 40; ++i)
        glyphs += "glyph";
    EXPECT_EQ(config.customGlyphs, glyphs);

    EXPECT_FALSE(read("nil", luaval_to_ttfconfig, &config));
}

TEST_F(LuaToEngineTest, MatrixTakesUpToSixteenEntries)
{
    Mat4 matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = -1.0f;
    // Entry n goes to m[n - 1]. The three entries write m[0] to m[2], with 'x' stored as 0, and
    // the -1 from m[3] on shows that the rest is not cleared.
    ASSERT_TRUE(read("{1, 'x', '3'}", luaval_to_mat4, &matrix));
    EXPECT_EQ(matrix.m[0], 1.0f);
    EXPECT_EQ(matrix.m[1], 0.0f);
    EXPECT_EQ(matrix.m[2], 3.0f);
    EXPECT_EQ(matrix.m[3], -1.0f);
    EXPECT_EQ(matrix.m[15], -1.0f);

    // Entries 17 to 20 must be ignored, as writing them would run past the sixteen floats of the
    // matrix.
    ASSERT_TRUE(read("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20}", luaval_to_mat4, &matrix));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m[i], static_cast<float>(i + 1));
    EXPECT_FALSE(read("nil", luaval_to_mat4, &matrix));
}

TEST_F(LuaToEngineTest, ArrayOfPoints)
{
    Vec2* points = nullptr;
    int count = -1;
    auto readPoints = [&](const char* lua)
    {
        // read() passes three arguments to its reader, so the lambda supplies the count as the
        // fourth.
        return read(
            lua,
            [&](lua_State* state, int lo, Vec2** out)
            { return luaval_to_array_of_vec2(state, lo, out, &count); },
            &points);
    };
    // An empty table succeeds without touching the pointer or the count, so a caller has to
    // initialise both before the call.
    EXPECT_TRUE(readPoints("{}"));
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(count, -1);
    // The second entry is no point: nothing is kept and nothing leaks.
    EXPECT_FALSE(readPoints("{{x = 1, y = 2}, 5}"));
    EXPECT_EQ(points, nullptr);
    // A length claimed by a sparse table ends at the first hole.
    EXPECT_FALSE(
        readPoints("(function() local t = {{}, {}} for i = 2, 30 do t[2 ^ i] = {} end return t end)()"));
    EXPECT_FALSE(readPoints("'points'"));

    ASSERT_TRUE(readPoints("{{x = 1, y = 2}, {x = 3}}"));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(points[0], Vec2(1, 2));
    EXPECT_EQ(points[1], Vec2(3, 0));
    // On success the array belongs to the caller and must be released with delete[].
    delete[] points;
}

TEST_F(LuaToEngineTest, VectorReadersAppendTheEntriesOfTheirKind)
{
    // The initial 9 shows that entries are appended. Entries that are not numbers are skipped
    // without failing the read: '2' gives 2 and 4.5 gives 4, while 'x' and true leave no gap.
    std::vector<int> ints{9};
    EXPECT_TRUE(read("{1, '2', 'x', 4.5, true}", luaval_to_std_vector_int, &ints));
    EXPECT_EQ(ints, (std::vector<int>{9, 1, 2, 4}));

    std::vector<float> floats;
    EXPECT_TRUE(read("{1.5, '2', {}, -0.25}", luaval_to_std_vector_float, &floats));
    EXPECT_EQ(floats, (std::vector<float>{1.5f, 2.0f, -0.25f}));

    std::vector<std::string> strings{"first"};
    // The table is pushed directly because its second entry is inspected after the conversion,
    // when read() would already have removed it.
    const int table = push("{'a', 2, true, 'c', print}");
    EXPECT_TRUE(luaval_to_std_vector_string(L, table, &strings));
    EXPECT_EQ(strings, (std::vector<std::string>{"first", "a", "2", "c"}));
    lua_rawgeti(L, table, 2);
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER) << "a number in the table stays a number";
    lua_settop(L, 0);

    EXPECT_FALSE(read("'abc'", luaval_to_std_vector_string, &strings));
    EXPECT_FALSE(read("nil", luaval_to_std_vector_int, &ints));
    EXPECT_EQ(strings.size(), 4u);
    // The stack is empty here, so slot 3 holds no value and is refused like a missing argument.
    EXPECT_FALSE(luaval_to_std_vector_float(L, 3, &floats));
}

} // namespace
} // namespace tesmo::test
