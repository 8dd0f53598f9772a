/*
 * Checks the parsing of points, sizes and rectangles from text in braces. Malformed text gives a
 * zero value and no error, so a caller cannot tell it from a real zero.
 */
#include "core/math/GeometryStrings.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::Rect;
using tesmo::Size;
using tesmo::Vec2;

TEST(GeometryStrings, PointAndSizeForms)
{
    struct Case
    {
        const char* text;
        Vec2 expected;
    };
    // Brace and comma structure is checked apart from the numbers: a wrong count of parts gives
    // zero for the whole value, while an unreadable number becomes 0 by itself.
    const Case cases[] = {
        {"{3,4}", {3, 4}},    {"{ 3 , 4 }", {3, 4}}, {"{-1.5,2e2}", {-1.5f, 200}},
        {"{3abc,4}", {3, 4}}, // like atof: stops at what cannot continue a number
        {"{x,y}", {0, 0}},    // well formed, numbers read as 0
        {"{3,4", {0, 0}},     {"3,4", {0, 0}},       {"}3,4{", {0, 0}},
        {"{3}", {0, 0}},      {"{3,4,5}", {0, 0}},   {"{3,}", {0, 0}},
        {"{,4}", {0, 0}},     {"{}", {0, 0}},        {"{{3,4}}", {0, 0}},
        {"", {0, 0}},
    };
    for (const Case& c : cases)
    {
        // Points and sizes share one grammar, so the table serves both.
        EXPECT_EQ(tesmo::PointFromString(c.text), c.expected) << c.text;
        EXPECT_EQ(tesmo::SizeFromString(c.text), Size(c.expected.x, c.expected.y)) << c.text;
    }
}

TEST(GeometryStrings, RectangleForm)
{
    struct Case
    {
        const char* text;
        Rect expected;
    };
    // Text after the closing brace is ignored and spaces between parts are allowed. A missing
    // brace, a missing comma between the pairs or a pair with one number gives the zero rectangle,
    // never a partly filled one.
    const Case cases[] = {
        {"{{1,2},{30,40}}", {1, 2, 30, 40}},
        {"{{1,2},{30,40}} and more", {1, 2, 30, 40}},
        {"{ {1, 2} , {30, 40} }", {1, 2, 30, 40}},
        {"{{-1.5,0},{0.25,1e1}}", {-1.5f, 0, 0.25f, 10}},
        {"{{1,2},{30,40}", Rect::ZERO},
        {"{{1},{30,40}}", Rect::ZERO},
        {"{{1,2},{30}}", Rect::ZERO},
        {"{{1,2}{30,40}}", Rect::ZERO},
        {"{1,2,30,40}", Rect::ZERO},
        {"}}}{{1,2},{3,4}", Rect::ZERO},
        {"{}}}", Rect::ZERO},
        {"", Rect::ZERO},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesmo::RectFromString(c.text), c.expected) << c.text;
}

} // namespace
