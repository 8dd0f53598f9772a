/*
 * Checks the immediate drawing primitives by the GL calls they make and by the pixels they leave.
 * DrawCapture puts its own functions in the GL call table, copies the vertices of each draw and
 * passes the call on, so modes, counts and positions can be compared while drawing still happens.
 * The remaining tests cover colour and point size, which are settings shared by the primitives;
 * they put them back at the end because the values outlast a test.
 */
#include "renderer/DrawPrimitives.h"

#include "actions/PointArray.h"
#include "core/Director.h"
#include "renderer/GLCallTable.h"
#include "renderer/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tesmo::test
{
namespace
{

// Owns a copy of the vertices, because the array a primitive hands to GL need not exist once the
// primitive returns.
struct DrawCall
{
    GLenum mode;
    GLsizei count;
    std::vector<Vec2> vertices;
};

// Catches what the primitives hand GL: the position pointer and each draw with its vertices.
class DrawCapture
{
public:
    DrawCapture()
    {
        // The replacements go into plain function pointers and so cannot capture anything; they
        // find the object through this static. Hence one capture at a time.
        s_current = this;
        glCalls.vertexAttribPointer = [](GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                         const void* pointer) {
            // Attribute 0 carries the positions. The pointer is read as an address in client
            // memory holding packed Vec2 values, so this works for draws made without a bound
            // vertex buffer.
            if (index == 0)
                s_current->_positions = static_cast<const Vec2*>(pointer);
            realGLCalls().vertexAttribPointer(index, size, type, normalized, stride, pointer);
        };
        glCalls.drawArrays = [](GLenum mode, GLint first, GLsizei count) {
            // Copies count vertices from the latest position pointer. The first argument is not
            // added, so the copy is right for draws that start at 0.
            s_current->calls.push_back({mode, count, {s_current->_positions, s_current->_positions + count}});
            realGLCalls().drawArrays(mode, first, count);
        };
    }
    ~DrawCapture()
    {
        // The real functions go back before the static is cleared, so no replacement can run
        // without an object behind it.
        glCalls.vertexAttribPointer = realGLCalls().vertexAttribPointer;
        glCalls.drawArrays = realGLCalls().drawArrays;
        s_current = nullptr;
    }

    std::vector<DrawCall> calls;

private:
    const Vec2* _positions = nullptr;
    static DrawCapture* s_current;
};
DrawCapture* DrawCapture::s_current = nullptr;

// An empty list gives an array with no points, which the case of a spline without points depends
// on.
PointArray* pointsOf(std::initializer_list<Vec2> points)
{
    PointArray* array = PointArray::create(0);
    for (const Vec2& point : points)
        array->addControlPoint(point);
    return array;
}

using DrawPrimitivesTest = TextureGLTest;

TEST_F(DrawPrimitivesTest, ModesAndCountsOfTheShapes)
{
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        // No value means that GL must receive no draw call at all; otherwise this is the mode and
        // vertex count of the last call.
        std::optional<std::pair<GLenum, GLsizei>> expected;
    };
    // Four points only. The UINT_MAX case names this array too, so it must be refused before the
    // points are read.
    const Vec2 square[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
    const Vec2 origin(0, 0);
    // A circle of 4 segments has 5 rim points, since the first is repeated to close it, and 6 with
    // the line to the centre. With UINT_MAX segments that sum would wrap round to 1, hence the
    // refusal. Curves and splines take one point more than their segments: 8 give 9. Zero segments
    // leave a Bezier curve its end point, while a spline draws nothing.
    const std::vector<Case> cases = {
        {"closed polygon loops", [&] { DrawPrimitives::drawPoly(square, 4, true); }, {{GL_LINE_LOOP, 4}}},
        {"open polygon strips", [&] { DrawPrimitives::drawPoly(square, 4, false); }, {{GL_LINE_STRIP, 4}}},
        {"one-point polygon draws nothing", [&] { DrawPrimitives::drawPoly(square, 1, true); }, std::nullopt},
        {"one-point solid polygon draws nothing",
         [&] { DrawPrimitives::drawSolidPoly(square, 1, Color4F(1, 1, 1, 1)); }, std::nullopt},
        {"points beyond GL's count are refused", [&] { DrawPrimitives::drawPoints(square, UINT_MAX); },
         std::nullopt},
        {"circle with the line to its centre",
         [&] { DrawPrimitives::drawCircle(origin, 0.5f, 0, 4, true, 1, 1); }, {{GL_LINE_STRIP, 6}}},
        {"circle without it", [&] { DrawPrimitives::drawCircle(origin, 0.5f, 0, 4, false); },
         {{GL_LINE_STRIP, 5}}},
        {"solid circle fans the rim", [&] { DrawPrimitives::drawSolidCircle(origin, 0.5f, 0, 4); },
         {{GL_TRIANGLE_FAN, 5}}},
        {"circle of 0 segments draws nothing", [&] { DrawPrimitives::drawCircle(origin, 0.5f, 0, 0, true); },
         std::nullopt},
        {"solid circle of 0 segments draws nothing",
         [&] { DrawPrimitives::drawSolidCircle(origin, 0.5f, 0, 0); }, std::nullopt},
        {"circle past GL's count is refused",
         [&] { DrawPrimitives::drawCircle(origin, 0.5f, 0, UINT_MAX, true); }, std::nullopt},
        {"quadratic curve of 0 segments is its end",
         [&] { DrawPrimitives::drawQuadBezier(origin, Vec2(1, 1), Vec2(0.5f, 0), 0); }, {{GL_LINE_STRIP, 1}}},
        {"cubic curve of 0 segments is its end",
         [&] { DrawPrimitives::drawCubicBezier(origin, Vec2(1, 1), Vec2(1, 0), Vec2(0.5f, 0), 0); },
         {{GL_LINE_STRIP, 1}}},
        {"spline of 0 segments draws nothing",
         [&] { DrawPrimitives::drawCatmullRom(pointsOf({origin, Vec2(1, 1)}), 0); }, std::nullopt},
        {"spline without points draws nothing", [&] { DrawPrimitives::drawCatmullRom(pointsOf({}), 8); },
         std::nullopt},
        {"null spline draws nothing", [&] { DrawPrimitives::drawCardinalSpline(nullptr, 0, 8); }, std::nullopt},
        {"spline of 8 segments", [&] { DrawPrimitives::drawCatmullRom(pointsOf({origin, Vec2(1, 1)}), 8); },
         {{GL_LINE_STRIP, 9}}},
        {"rectangle is four lines", [&] { DrawPrimitives::drawRect(origin, Vec2(1, 1)); }, {{GL_LINES, 2}}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // A fresh capture for each case, so its list of calls starts empty.
        DrawCapture capture;
        testCase.draw();
        if (!testCase.expected)
        {
            EXPECT_TRUE(capture.calls.empty());
            continue;
        }
        ASSERT_FALSE(capture.calls.empty());
        // The rectangle makes several calls of two vertices, so the last one is compared, not the
        // number of calls.
        EXPECT_EQ(capture.calls.back().mode, testCase.expected->first);
        EXPECT_EQ(capture.calls.back().count, testCase.expected->second);
    }
}

TEST_F(DrawPrimitivesTest, CurveVertices)
{
    DrawCapture capture;
    DrawPrimitives::drawCircle(Vec2(0, 0), 1.0f, 0, 4, true, 1, 1);
    DrawPrimitives::drawQuadBezier(Vec2(0, 0), Vec2(1, 1), Vec2(0.5f, 0), 0);
    PointArray* points = pointsOf({Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(0, 1)});
    DrawPrimitives::drawCatmullRom(points, 6);
    DrawPrimitives::drawCardinalSpline(points, 0.5f, 6);
    // Each primitive above makes one draw call, and the indices below rely on that order.
    ASSERT_EQ(capture.calls.size(), 4u);

    const std::vector<Vec2>& circle = capture.calls[0].vertices;
    // Four segments turn 90 degrees each from angle 0, come back to the start and end at the
    // centre.
    const std::vector<Vec2> rim = {Vec2(1, 0), Vec2(0, 1), Vec2(-1, 0), Vec2(0, -1), Vec2(1, 0), Vec2(0, 0)};
    ASSERT_EQ(circle.size(), rim.size());
    for (size_t i = 0; i < rim.size(); ++i)
    {
        // Sine and cosine of a float angle miss 0 by a tiny amount at the quarter turns, so the
        // coordinates are compared with a tolerance.
        EXPECT_NEAR(circle[i].x, rim[i].x, 1e-6) << i;
        EXPECT_NEAR(circle[i].y, rim[i].y, 1e-6) << i;
    }
    // With no segments only the destination is emitted, not the origin.
    EXPECT_EQ(capture.calls[1].vertices, std::vector<Vec2>{Vec2(0.5f, 0)});
    // A Catmull-Rom spline is a cardinal spline of tension 0.5, so both calls must give the same
    // vertices exactly.
    EXPECT_EQ(capture.calls[2].vertices, capture.calls[3].vertices);
    // The curve has to start and end on the outer control points themselves.
    EXPECT_EQ(capture.calls[2].vertices.front(), Vec2(0, 0));
    EXPECT_EQ(capture.calls[2].vertices.back(), Vec2(0, 1));
}

TEST_F(DrawPrimitivesTest, SolidRectFillsInItsColourAndColourSettersStore)
{
    // The view spans -1 to 1 on both axes here, so this rectangle fills the lower left quarter and
    // leaves the upper right one at the clear colour.
    DrawPrimitives::drawSolidRect(Vec2(-1, -1), Vec2(0, 0), Color4F(0, 0, 1, 1));
    EXPECT_EQ(pixelAtQuarter(0, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAtQuarter(1, 1), (Pixel{0, 0, 0, 0}));

    DrawPrimitives::setDrawColor4B(255, 0, 0, 128);
    const Color4F color = DrawPrimitives::getDrawColor();
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.0f);
    // Bytes are stored as fractions of 255, so 128 becomes about 0.502 and not one half.
    EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f);

    // After free the program is fetched again.
    DrawPrimitives::free();
    DrawPrimitives::setDrawColor4F(0, 1, 0, 1);
    const Vec2 triangle[3] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)};
    DrawPrimitives::drawSolidPoly(triangle, 3, DrawPrimitives::getDrawColor());
    // Close to the right edge and just above the middle, which is inside the triangle (0, 0), (1,
    // 0), (1, 1).
    EXPECT_EQ(readPixel(kWidth - 8, kHeight / 2 + 8), (Pixel{0, 255, 0, 255}));
    DrawPrimitives::setDrawColor4F(1, 1, 1, 1);
}

TEST_F(DrawPrimitivesTest, PointSizeCountsInPixelsAtTheContentScale)
{
    Director* director = Director::getInstance();
    const float savedScale = director->getContentScaleFactor();
    struct Case
    {
        float scale;
        float size;
        size_t side;
    };
    // The side in pixels is size times scale: 4 * 1 = 4, 4 * 2 = 8 and 3 * 2 = 6.
    const Case cases[] = {{1.0f, 4.0f, 4}, {2.0f, 4.0f, 8}, {2.0f, 3.0f, 6}};
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.scale);
        director->setContentScaleFactor(testCase.scale);
        DrawPrimitives::setPointSize(testCase.size);
        // The getter reports the size in pixels, not the number passed to the setter.
        EXPECT_FLOAT_EQ(DrawPrimitives::getPointSize(), testCase.size * testCase.scale);
        // Without this the point of the case before would be counted as well.
        glClear(GL_COLOR_BUFFER_BIT);
        DrawPrimitives::setDrawColor4F(1, 1, 1, 1);
        DrawPrimitives::drawPoint(Vec2(0, 0));
        const std::vector<std::uint8_t> frame = HeadlessGL::readPixels(0, 0, kWidth, kHeight);
        size_t lit = 0;
        // Steps through RGBA pixels and looks at the red byte, which is 255 where the white point
        // was drawn.
        for (size_t i = 0; i + 3 < frame.size(); i += 4)
            lit += frame[i] == 255 ? 1 : 0;
        // A point is rasterised as a square, so a side of 8 lights 64 pixels.
        EXPECT_EQ(lit, testCase.side * testCase.side);
    }
    // The scale goes back first, so that the point size of 1 is set under the saved scale.
    director->setContentScaleFactor(savedScale);
    DrawPrimitives::setPointSize(1.0f);
}

} // namespace
} // namespace tesmo::test
