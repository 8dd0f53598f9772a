/*
 * Checks colour conversion between RGB and HSV in both directions, the union of rectangles, and
 * the refusal to add a sprite whose frame is unknown. Two small helpers build colour values for
 * the tests. The conversions are run forward and back, because the undefined hues they produce, -1
 * for black and NaN for grey, must also be accepted as input.
 */
#include "extensions/ControlUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tesmo::test
{

namespace
{

using extension::ControlUtils;
using extension::HSV;
using extension::RGBA;

RGBA rgbOf(double r, double g, double b)
{
    RGBA value;
    value.r = r;
    value.g = g;
    value.b = b;
    value.a = 1.0;
    return value;
}

// Hue is in degrees from 0 to 360; saturation and value run from 0 to 1.
HSV hsvOf(double h, double s, double v)
{
    HSV value;
    value.h = h;
    value.s = s;
    value.v = v;
    return value;
}

} // namespace

TEST(ControlUtilsTest, RGBfromHSVCases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        HSV in;
        double r, g, b;
    };
    // Hue is split into sectors of 60 degrees: 300 / 60 = 5 starts the sector between magenta and
    // red, giving (1, 0, 1), and 360 comes round to red. A NaN hue falls back to the value as
    // grey, whatever the saturation.
    const Case cases[] = {
        {"green", hsvOf(120, 1, 1), 0, 1, 0},
        {"hue 360 is red", hsvOf(360, 1, 1), 1, 0, 0},
        {"grey with a defined hue stays grey", hsvOf(30, 0, 0.5), 0.5, 0.5, 0.5},
        {"NaN hue gives the grey", hsvOf(nan, 0.7, 0.4), 0.4, 0.4, 0.4},
        {"undefined hue -1 counts from red", hsvOf(-1, 1, 1), 1, 0, 0},
        {"black", hsvOf(-1, 0, 0), 0, 0, 0},
        {"value past 1 is held to 1", hsvOf(0, 0, 3), 1, 1, 1},
        {"magenta sector", hsvOf(300, 1, 1), 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        const RGBA out = ControlUtils::RGBfromHSV(c.in);
        EXPECT_NEAR(out.r, c.r, 1e-9) << c.name;
        EXPECT_NEAR(out.g, c.g, 1e-9) << c.name;
        EXPECT_NEAR(out.b, c.b, 1e-9) << c.name;
        EXPECT_EQ(out.a, 1.0) << c.name;
    }
}

TEST(ControlUtilsTest, HSVfromRGBAndBack)
{
    const HSV red = ControlUtils::HSVfromRGB(rgbOf(1, 0, 0));
    EXPECT_EQ(red.h, 0.0);
    EXPECT_EQ(red.s, 1.0);
    EXPECT_EQ(red.v, 1.0);

    const HSV black = ControlUtils::HSVfromRGB(rgbOf(0, 0, 0));
    // Black has no brightest part to divide by, so saturation is 0 and the hue is marked undefined
    // with -1.
    EXPECT_EQ(black.h, -1.0);
    EXPECT_EQ(black.s, 0.0);
    EXPECT_EQ(black.v, 0.0);
    const RGBA blackBack = ControlUtils::RGBfromHSV(black);
    EXPECT_EQ(blackBack.r + blackBack.g + blackBack.b, 0.0);

    const HSV grey = ControlUtils::HSVfromRGB(rgbOf(.5, .5, .5));
    // Grey has no spread between its parts and so no hue. NaN never equals itself, which is why
    // isnan is needed.
    EXPECT_TRUE(std::isnan(grey.h));
    const RGBA greyBack = ControlUtils::RGBfromHSV(grey);
    EXPECT_EQ(greyBack.r, 0.5);
    EXPECT_EQ(greyBack.g, 0.5);
    EXPECT_EQ(greyBack.b, 0.5);

    // The largest part is 0.8 and the smallest 0.2, so the saturation is 0.6 / 0.8 = 0.75 and the
    // hue 240 - 20 = 220 degrees.
    const HSV blue = ControlUtils::HSVfromRGB(rgbOf(0.2, 0.4, 0.8));
    const RGBA blueBack = ControlUtils::RGBfromHSV(blue);
    EXPECT_NEAR(blueBack.r, 0.2, 1e-9);
    EXPECT_NEAR(blueBack.g, 0.4, 1e-9);
    EXPECT_NEAR(blueBack.b, 0.8, 1e-9);
}

TEST(ControlUtilsTest, RectUnionCountsAZeroRect)
{
    // The empty rectangle still counts as the point (0, 0), stretching the union to 0..30.
    // Skipping it would give 10..30.
    const Rect joined = ControlUtils::RectUnion(Rect(0, 0, 0, 0), Rect(10, 10, 20, 20));
    EXPECT_EQ(joined.origin.x, 0.0f);
    EXPECT_EQ(joined.origin.y, 0.0f);
    EXPECT_EQ(joined.size.width, 30.0f);
    EXPECT_EQ(joined.size.height, 30.0f);
    // Separate rectangles are joined across their gap: x runs from -5 to 25 and y from -3 to 3.
    const Rect apart = ControlUtils::RectUnion(Rect(-5, 2, 10, 1), Rect(20, -3, 5, 4));
    EXPECT_EQ(apart.origin.x, -5.0f);
    EXPECT_EQ(apart.origin.y, -3.0f);
    EXPECT_EQ(apart.size.width, 30.0f);
    EXPECT_EQ(apart.size.height, 6.0f);
}

TEST(ControlUtilsTest, AddSpriteNeedsAKnownFrameAndATarget)
{
    EXPECT_EQ(ControlUtils::addSpriteToTargetWithPosAndAnchor("no such frame.png", nullptr, Vec2::ZERO, Vec2::ZERO),
              nullptr);
}

} // namespace tesmo::test
