/*
 * Compares old constant names with the values they stand for, grouped by type: geometry, colours,
 * shader and attribute names, and axis vectors. The tables are local to the test and so are filled
 * when it runs, after the constants at namespace scope have normally been initialised. An alias
 * that had copied its constant too early would therefore show up as a mismatch or a null pointer.
 */
#include "core/DeprecatedConstants.h"
#include "renderer/GLProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace tesmo;

TEST(DeprecatedConstants, EveryAliasEqualsTheConstantItStandsFor)
{
    EXPECT_EQ(CCPointZero, Vec2::ZERO);
    EXPECT_EQ(CCSizeZero, Size::ZERO);
    EXPECT_EQ(CCRectZero, Rect::ZERO);
    EXPECT_EQ(kCCBlendFuncDisable, BlendFunc::DISABLE);

    struct ColourCase
    {
        Color3B alias;
        Color3B constant;
    };
    const ColourCase colours[] = {
        {ccWHITE, Color3B::WHITE}, {ccYELLOW, Color3B::YELLOW},   {ccGREEN, Color3B::GREEN},
        {ccBLUE, Color3B::BLUE},   {ccRED, Color3B::RED},         {ccMAGENTA, Color3B::MAGENTA},
        {ccBLACK, Color3B::BLACK}, {ccORANGE, Color3B::ORANGE},   {ccGRAY, Color3B::GRAY},
    };
    // The comparison is by value, as each table row holds copies of both colours.
    for (const ColourCase& c : colours)
        EXPECT_EQ(c.alias, c.constant);

    struct NameCase
    {
        const char* alias;
        // Being a std::string, this makes the comparison in the loop go by content; two plain char
        // pointers would be compared by address.
        std::string constant;
    };
    // The two names in a row do not always match word for word: the alias ending in
    // PositionTextureColorAlphaTest stands for a constant without COLOR in its name. The last four
    // rows spell out the text itself.
    const NameCase names[] = {
        {kCCShader_PositionTextureColor, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR},
        {kCCShader_PositionTextureColorAlphaTest, GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST},
        {kCCShader_PositionColor, GLProgram::SHADER_NAME_POSITION_COLOR},
        {kCCShader_PositionTexture, GLProgram::SHADER_NAME_POSITION_TEXTURE},
        {kCCShader_PositionTexture_uColor, GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR},
        {kCCShader_PositionTextureA8Color, GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR},
        {kCCShader_Position_uColor, GLProgram::SHADER_NAME_POSITION_U_COLOR},
        {kCCShader_PositionLengthTexureColor, GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR},
        {kCCUniformPMatrix_s, GLProgram::UNIFORM_NAME_P_MATRIX},
        {kCCUniformMVMatrix_s, GLProgram::UNIFORM_NAME_MV_MATRIX},
        {kCCUniformMVPMatrix_s, GLProgram::UNIFORM_NAME_MVP_MATRIX},
        {kCCUniformTime_s, GLProgram::UNIFORM_NAME_TIME},
        {kCCUniformSinTime_s, GLProgram::UNIFORM_NAME_SIN_TIME},
        {kCCUniformCosTime_s, GLProgram::UNIFORM_NAME_COS_TIME},
        {kCCUniformRandom01_s, GLProgram::UNIFORM_NAME_RANDOM01},
        {kCCUniformSampler_s, GLProgram::UNIFORM_NAME_SAMPLER0},
        {kCCUniformAlphaTestValue, "CC_alpha_value"},
        {kCCAttributeNameColor, "a_color"},
        {kCCAttributeNamePosition, "a_position"},
        {kCCAttributeNameTexCoord, "a_texCoord"},
    };
    for (const NameCase& c : names)
    {
        // Must stay fatal and come first, since comparing a std::string with a null pointer is
        // undefined. The constant is printed to identify the row.
        ASSERT_NE(c.alias, nullptr) << c.constant;
        EXPECT_EQ(c.alias, c.constant);
    }
    // These four aliases were matched against literal text above; matching them against the
    // GLProgram names as well ties all three together.
    EXPECT_STREQ(kCCUniformAlphaTestValue, GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
    EXPECT_STREQ(kCCAttributeNameColor, GLProgram::ATTRIBUTE_NAME_COLOR);
    EXPECT_STREQ(kCCAttributeNamePosition, GLProgram::ATTRIBUTE_NAME_POSITION);
    EXPECT_STREQ(kCCAttributeNameTexCoord, GLProgram::ATTRIBUTE_NAME_TEX_COORD);

    struct Vec3Case
    {
        Vec3 alias;
        Vec3 constant;
    };
    // The axes are written out by component, so a swapped sign or axis in an alias cannot hide
    // behind another named constant.
    const Vec3Case vectors3[] = {
        {KM_VEC3_NEG_Z, Vec3(0, 0, -1)}, {KM_VEC3_POS_Z, Vec3(0, 0, 1)},  {KM_VEC3_POS_Y, Vec3(0, 1, 0)},
        {KM_VEC3_NEG_Y, Vec3(0, -1, 0)}, {KM_VEC3_NEG_X, Vec3(-1, 0, 0)}, {KM_VEC3_POS_X, Vec3(1, 0, 0)},
        {KM_VEC3_ZERO, Vec3::ZERO},
    };
    for (const Vec3Case& c : vectors3)
        EXPECT_EQ(c.alias, c.constant);
    struct Vec2Case
    {
        Vec2 alias;
        Vec2 constant;
    };
    const Vec2Case vectors2[] = {
        {KM_VEC2_POS_Y, Vec2(0, 1)},  {KM_VEC2_NEG_Y, Vec2(0, -1)}, {KM_VEC2_NEG_X, Vec2(-1, 0)},
        {KM_VEC2_POS_X, Vec2(1, 0)},  {KM_VEC2_ZERO, Vec2::ZERO},
    };
    for (const Vec2Case& c : vectors2)
        EXPECT_EQ(c.alias, c.constant);
}

} // namespace
