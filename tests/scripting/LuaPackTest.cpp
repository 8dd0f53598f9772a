/*
 * Runs string.pack and string.unpack in a plain Lua state and compares their output as text. The
 * fixture opens the library and defines two Lua helpers, hex for packed bytes and all for a whole
 * result list, and the tests build short chunks around them. Round trips come first, then exact
 * byte layouts, number conversion, the position that unpack returns before its values, and the
 * errors for bad input.
 */
#include "scripting/lua-bindings/manual/LuaPack.h"

#include "scripting/LuaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class LuaPackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushcfunction(L, luaopen_pack);
        lua_call(L, 0, 0);
        // The extra brackets around gsub keep its second result, the replacement count, out of
        // hex. Using select instead of a table length lets all show nil values too.
        runLua(L, "function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) "
                  "end)) end "
                  "function all(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring(select(i, "
                  "...)) end "
                  "return table.concat(t, ' ') end");
    }
    void TearDown() override { lua_close(L); }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }

    lua_State* L = nullptr;
};

TEST_F(LuaPackTest, ValuesSurviveARoundTrip)
{
    const struct
    {
        const char* format;
        const char* values;
    } cases[] = {
        {"b", "255"},
        {"c", "-128"},
        {"h", "-32768"},
        {"H", "65535"},
        {"i", "-2147483648"},
        {"I", "4294967295"},
        {"l", "-5"},
        {"L", "7"},
        {"f", "0.5"},
        {"d", "1/3"},
        {"n", "-2.25"},
        {"z", "'text'"},
        {"p", "'short'"},
        {"P", "string.rep('x', 300)"},
        {"a", "'abc'"},
        {"b3", "1, 2, 3"},
        {"<I>h=d z", "1, -2, 0.125, 'end'"},
        {">PI,<H", "'', 16909060, 513"},
    };
    for (const auto& c : cases)
    {
        // select(2, ...) skips the position that unpack puts first. Comparing the counts catches
        // surplus results, which the loop over the expected values would miss.
        const std::string code = std::string("local values = {") + c.values +
                                 "} "
                                 "local packed = string.pack('" +
                                 c.format +
                                 "', unpack(values)) "
                                 "local got = {select(2, string.unpack(packed, '" +
                                 c.format +
                                 "'))} "
                                 "if #got ~= #values then return 'count ' .. #got end "
                                 "for i = 1, #values do if got[i] ~= values[i] then "
                                 "return tostring(got[i]) .. ' for ' .. tostring(values[i]) end end "
                                 "return 'same'";
        EXPECT_EQ(eval(code), "same") << c.format;
    }
}

TEST_F(LuaPackTest, LayoutEndiannessAndSizes)
{
    EXPECT_EQ(eval("return hex(string.pack('<I', 1))"), "01000000");
    EXPECT_EQ(eval("return hex(string.pack('>I', 1))"), "00000001");
    EXPECT_EQ(eval("return hex(string.pack('>h', -2))"), "fffe");
    EXPECT_EQ(eval("return hex(string.pack('<lL', 1, 2))"), "0100000002000000"); // 32-bit longs
    // p, P and a differ in the width of the length written before the text: one, two and four
    // bytes. z adds a zero byte after the text and A writes it bare, so when packing, a count
    // after A repeats the item.
    EXPECT_EQ(eval("return hex(string.pack('>p', 'ab'))"), "026162");
    EXPECT_EQ(eval("return hex(string.pack('>P', 'ab'))"), "00026162");
    EXPECT_EQ(eval("return hex(string.pack('>a', 'ab'))"), "000000026162");
    EXPECT_EQ(eval("return hex(string.pack('zA', 'ab', 'cd'))"), "6162006364");
    EXPECT_EQ(eval("return hex(string.pack('A2', 'ab', 'cd'))"), "61626364");
    EXPECT_EQ(eval("return hex(string.pack('>f', 1))"), "3f800000");
}

TEST_F(LuaPackTest, NumbersAreTruncatedToTheirLowBits)
{
    // 300 is 0x12c and keeps 2c, -1 gives ff, and 2.9 loses its fraction. The true low bits of
    // 1e300 are all zero, yet ff is expected, which fits a value held at the largest integer
    // first; not-a-number gives 0.
    EXPECT_EQ(eval("return hex(string.pack('bbb', 300, -1, 2.9))"), "2cff02");
    EXPECT_EQ(eval("return hex(string.pack('<I', -1))"), "ffffffff");
    EXPECT_EQ(eval("return hex(string.pack('c', 1e300))"), "ff");
    EXPECT_EQ(eval("return hex(string.pack('c', 0/0))"), "00");
}

TEST_F(LuaPackTest, UnpackGivesThePositionFirstAndStopsAtIncompleteItems)
{
    EXPECT_EQ(eval("return all(string.unpack('\\1\\2\\3', 'b2'))"), "3 1 2");
    // Each h needs two bytes: the first two give 1 + 2 * 256 = 513, the single byte left can't
    // fill the second, and the position stays at 3 so that a caller can resume there.
    EXPECT_EQ(eval("return all(string.unpack('\\1\\2\\3', '<h2'))"), "3 513");
    EXPECT_EQ(eval("return all(string.unpack('\\1\\2\\3', 'b', 3))"), "4 3");
    EXPECT_EQ(eval("return all(string.unpack('\\1\\2\\3', 'b', 9))"), "4");
    // When unpacking, the number after A is a length: 2 gives 'ab', 0 an empty string, seen as the
    // double space, and a bare A one byte.
    EXPECT_EQ(eval("return all(string.unpack('abc', 'A2A0A'))"), "4 ab  c");
    EXPECT_EQ(eval("return all(string.unpack('abc', 'A4'))"), "1");
    EXPECT_EQ(eval("return all(string.unpack('ab', 'z'))"), "1");    // unterminated
    EXPECT_EQ(eval("return all(string.unpack('\\5ab', 'p'))"), "1"); // length beyond the end
    // A count far beyond the data ends with the data: ten bytes and the position make 11 results.
    // The next case has data for all 100000 values, and there the limit on results raises an
    // error.
    EXPECT_EQ(eval("return select('#', string.unpack(string.rep('x', 10), 'b1000000'))"), "11");
    EXPECT_NE(eval("return select('#', string.unpack(string.rep('x', 100000), 'b100000'))")
                  .find("too many results to unpack"),
              std::string::npos);
}

TEST_F(LuaPackTest, BadInputRaisesErrors)
{
    const struct
    {
        const char* code;
        const char* message;
    } cases[] = {
        {"string.pack('x', 1)", "bad code 'x'"},
        {"string.unpack('ab', 'bq')", "bad code 'q'"},
        {"string.pack('p', string.rep('x', 256))", "string too long for its length prefix"},
        {"string.pack('z', 'a\\0b')", "string holds a zero byte"},
        {"string.pack('b2', 1)", "number expected, got no value"},
        {"string.pack('b99999999999', 1)", "repeat count too large"},
        {"string.unpack('ab', 'b', 0)", "initial position out of range"},
    };
    for (const auto& c : cases)
    {
        const std::string result = eval(std::string("return ") + c.code);
        // A failed chunk is recognised by its 'error: ' prefix; rfind with position 0 matches at
        // the start only.
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.code;
        EXPECT_NE(result.find(c.message), std::string::npos) << c.code << " gave " << result;
    }
}

} // namespace
} // namespace tesmo::test
