/*
 * Checks the functions that push engine values onto the Lua stack. Values with a matching reader
 * are written, read back and compared; the exact text of the pushed tables is checked as well,
 * since a writer and a reader could agree on a wrong key. Writers without a reader are checked by
 * text alone, and a null state must be ignored. The tests share the fixture's Lua state, and the
 * round trip helper needs its stack to be empty on entry.
 */
#include "scripting/lua-bindings/manual/EngineToLuaConversions.h"

#include "renderer/GLProgram.h"
#include "scripting/ConversionTestSupport.h"
#include "scripting/lua-bindings/manual/LuaToEngineConversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Compares field by field, down into the shadow and the stroke, with exact floats. A field added
// to FontDefinition has to be added here too, or its loss in a round trip goes unnoticed.
bool sameFont(const FontDefinition& a, const FontDefinition& b)
{
    return a._fontName == b._fontName && a._fontSize == b._fontSize && a._alignment == b._alignment &&
           a._vertAlignment == b._vertAlignment && a._dimensions == b._dimensions &&
           a._fontFillColor == b._fontFillColor && a._shadow._shadowEnabled == b._shadow._shadowEnabled &&
           a._shadow._shadowOffset == b._shadow._shadowOffset &&
           a._shadow._shadowBlur == b._shadow._shadowBlur &&
           a._shadow._shadowOpacity == b._shadow._shadowOpacity &&
           a._stroke._strokeEnabled == b._stroke._strokeEnabled &&
           a._stroke._strokeColor == b._stroke._strokeColor && a._stroke._strokeSize == b._stroke._strokeSize;
}

// Both helpers take the converters as plain function pointers, so a converter must have exactly
// this signature for its type.
class EngineToLuaTest : public ConversionTest
{
protected:
    // Writes the value, checks that exactly one value was pushed and gives its text.
    template<class T>
    std::string write(void (*writer)(lua_State*, const T&), const T& value)
    {
        // Measured against the earlier top, so values already on the stack do no harm here.
        const int top = lua_gettop(L);
        writer(L, value);
        EXPECT_EQ(lua_gettop(L), top + 1);
        return popDescription();
    }

    // Writes the value, reads it back from the one pushed value and says whether the two match.
    template<class T, class Same = std::equal_to<T>>
    bool roundTrips(void (*writer)(lua_State*, const T&), bool (*reader)(lua_State*, int, T*), const T& value,
                    T blank = T(), Same same = Same())
    {
        // The value is read from slot 1, which is the written one only if the stack was empty
        // before. Clearing the stack afterwards restores that for the next call.
        writer(L, value);
        EXPECT_EQ(lua_gettop(L), 1);
        const bool read = reader(L, 1, &blank);
        lua_settop(L, 0);
        return read && same(blank, value);
    }
};

TEST_F(EngineToLuaTest, WritersGiveTheTablesTheReadersTake)
{
    // Most fields differ from a default FontDefinition, so one lost on the way shows up in the
    // comparison. The shadow stays off, yet its offset and blur must still come through.
    FontDefinition font;
    font._fontName = "Marker Felt";
    font._fontSize = 18;
    font._alignment = TextHAlignment::RIGHT;
    font._vertAlignment = TextVAlignment::BOTTOM;
    font._dimensions = Size(120, 40);
    font._fontFillColor = Color3B(1, 2, 3);
    font._shadow._shadowBlur = 0.5f; // kept by the reader only while the key is there
    font._shadow._shadowOffset = Size(2, -2);
    font._stroke = {true, Color3B(9, 8, 7), 1.5f};
    Mat4 matrix;
    // Sixteen different values from -7.25 to 7.75 reveal a swapped or transposed element. Quarters
    // are exact in a float, so the result can be compared for equality.
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = static_cast<float>(i) - 7.25f;

    EXPECT_TRUE(roundTrips(vec2_to_luaval, luaval_to_vec2, Vec2(1.5f, -2)));
    EXPECT_TRUE(roundTrips(vec3_to_luaval, luaval_to_vec3, Vec3(1, 2, 3)));
    EXPECT_TRUE(roundTrips(size_to_luaval, luaval_to_size, Size(3, 4)));
    // The blank Rect is passed just to reach the last parameter, the comparison by origin and
    // size.
    EXPECT_TRUE(roundTrips(rect_to_luaval, luaval_to_rect, Rect(1, 2, 3, 4), Rect(),
                           [](const Rect& a, const Rect& b)
                           { return a.origin == b.origin && a.size == b.size; }));
    EXPECT_TRUE(roundTrips(color3b_to_luaval, luaval_to_color3b, Color3B(255, 0, 128)));
    EXPECT_TRUE(roundTrips(color4b_to_luaval, luaval_to_color4b, Color4B(255, 0, 128, 7)));
    EXPECT_TRUE(roundTrips(color4f_to_luaval, luaval_to_color4f, Color4F(0.25f, 0.5f, 1, 0.125f)));
    EXPECT_TRUE(
        roundTrips(affinetransform_to_luaval, luaval_to_affinetransform, AffineTransform(1, 2, 3, 4, 5, 6)));
    EXPECT_TRUE(roundTrips(mat4_to_luaval, luaval_to_mat4, matrix));
    EXPECT_TRUE(roundTrips(ttfconfig_to_luaval, luaval_to_ttfconfig,
                           TTFConfig("fonts/a.ttf", 24, GlyphCollection::CUSTOM, "abc", true, 2)));
    EXPECT_TRUE(roundTrips(ttfconfig_to_luaval, luaval_to_ttfconfig, TTFConfig()));
    EXPECT_TRUE(
        roundTrips(fontdefinition_to_luaval, luaval_to_fontdefinition, font, FontDefinition(), sameFont));
    // The second pass turns both switches round: shadow on, stroke off.
    font._shadow._shadowEnabled = true;
    font._stroke = {false, Color3B::BLACK, 0};
    EXPECT_TRUE(
        roundTrips(fontdefinition_to_luaval, luaval_to_fontdefinition, font, FontDefinition(), sameFont));
    // The empty string must not end the list, and the zero byte must not cut "b\0c" short; the
    // explicit length 3 is what gets that byte into the string.
    EXPECT_TRUE(roundTrips(ccvector_std_string_to_luaval, luaval_to_std_vector_string,
                           std::vector<std::string>{"a", "", std::string("b\0c", 3)}));
}

// These texts pin the key names and value types that scripts see, which a round trip cannot do.
TEST_F(EngineToLuaTest, WrittenTables)
{
    EXPECT_EQ(write(color4b_to_luaval, Color4B(255, 0, 128, 255)), "{a=255,b=128,g=0,r=255}");
    EXPECT_EQ(write(affinetransform_to_luaval, AffineTransform(1, 2, 3, 4, 5, 6)),
              "{a=1,b=2,c=3,d=4,tx=5,ty=6}");
    EXPECT_EQ(write(rect_to_luaval, Rect(1, 2, 3, 4)), "{height=4,width=3,x=1,y=2}");
    // The matrix is one flat list counted from 1, so the ones of the identity stand at 1, 6, 11
    // and 16.
    EXPECT_EQ(write(mat4_to_luaval, Mat4::IDENTITY),
              "{[1]=1,[2]=0,[3]=0,[4]=0,[5]=0,[6]=1,[7]=0,[8]=0,"
              "[9]=0,[10]=0,[11]=1,[12]=0,[13]=0,[14]=0,[15]=0,[16]=1}");
    EXPECT_EQ(write(ttfconfig_to_luaval, TTFConfig()),
              "{customGlyphs=\"\",distanceFieldEnabled=false,fontFilePath=\"\",fontSize=12,glyphs=0,"
              "outlineSize=0}");
    // Shadow and stroke are off here, but their fields are written all the same.
    EXPECT_EQ(write(fontdefinition_to_luaval, FontDefinition()),
              "{fontAlignmentH=1,fontAlignmentV=0,fontDimensions={height=0,width=0},"
              "fontFillColor={b=255,g=255,r=255},fontName=\"\",fontSize=0,shadowBlur=0,shadowEnabled=false,"
              "shadowOffset={height=0,width=0},shadowOpacity=0,strokeColor={b=0,g=0,r=0},strokeEnabled=false,"
              "strokeSize=0}");
    // An empty vector becomes an empty table, not nil.
    EXPECT_EQ(write(ccvector_std_string_to_luaval, std::vector<std::string>{}), "{}");
    EXPECT_EQ(write(ccvector_std_string_to_luaval, std::vector<std::string>{"x", "y"}),
              "{[1]=\"x\",[2]=\"y\"}");
}

TEST_F(EngineToLuaTest, WritersWithoutReaders)
{
    EXPECT_EQ(write(blendfunc_to_luaval, BlendFunc::ALPHA_NON_PREMULTIPLIED), "{dst=771,src=770}");
    Uniform uniform;
    // A location of -1 must stay negative, while the type is written as a plain number: 0x8B5C is
    // 35676.
    uniform.location = -1;
    uniform.size = 4;
    uniform.type = 0x8B5C; // GL_FLOAT_MAT4
    uniform.name = "CC_PMatrix";
    EXPECT_EQ(write(uniform_to_luaval, uniform), "{location=-1,name=\"CC_PMatrix\",size=4,type=35676}");
    VertexAttrib attrib;
    attrib.index = 2;
    attrib.size = 2;
    attrib.type = 5126;
    attrib.name = "a_texCoord";
    EXPECT_EQ(write(vertexattrib_to_luaval, attrib), "{index=2,name=\"a_texCoord\",size=2,type=5126}");
    // Both values lie above the range of a signed 32-bit int. Passed through one, they would
    // typically come out as -2147483647 and -1 instead of 2147483649 and 4294967295.
    attrib.type = 0x80000001u;
    attrib.index = 0xFFFFFFFFu;
    EXPECT_EQ(write(vertexattrib_to_luaval, attrib),
              "{index=4294967295,name=\"a_texCoord\",size=2,type=2147483649}");
}

TEST_F(EngineToLuaTest, NullStateWritesNothing)
{
    // The calls must simply return; the check at the end shows that nothing landed in the
    // fixture's own state instead.
    vec2_to_luaval(nullptr, Vec2());
    mat4_to_luaval(nullptr, Mat4::IDENTITY);
    fontdefinition_to_luaval(nullptr, FontDefinition());
    ccvector_std_string_to_luaval(nullptr, {"a"});
    uniform_to_luaval(nullptr, Uniform());
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
} // namespace tesmo::test
