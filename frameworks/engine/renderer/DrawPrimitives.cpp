/*
 * Draws points, lines, polygons, circles and curves immediately, each as an array of 2D positions
 * in one colour. Shapes pass, directly or through one another, to drawVertices, which gets the
 * shared program on first use, sets its uniforms and issues the GL draw. Circles and curves first
 * cap their segment count, then fill a heap array that is freed when the function returns. Colour
 * and point size are file-wide state, kept from the setters for later draws; the solid rectangle
 * and solid polygon take their own colour instead.
 */
#include "renderer/DrawPrimitives.h"

#include "actions/CardinalSplineAt.h"
#include "actions/PointArray.h"
#include "core/Director.h"
#include "core/Log.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/SegmentBound.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tesmo::DrawPrimitives
{
namespace
{

constexpr float kFullTurn = 6.2831855f;

bool s_initialized = false;
GLProgram* s_shader = nullptr;
GLint s_colorUniform = -1;
GLint s_pointSizeUniform = -1;
Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);
GLfloat s_pointSize = 1.0f;

struct FreeDeleter
{
    // The std:: is needed, as a plain free here would find this namespace's own free(), which
    // takes no argument.
    void operator()(Vec2* points) const { std::free(points); }
};
using VertexArray = std::unique_ptr<Vec2[], FreeDeleter>;

// Finds the program and its uniform locations once. If the cache has no such program, nothing is
// marked as done, so the next draw asks again.
bool lazyInit()
{
    if (!s_initialized)
    {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
        if (program == nullptr)
            return false;
        program->retain();
        s_shader = program;
        s_colorUniform = program->getUniformLocation("u_color");
        s_pointSizeUniform = program->getUniformLocation("u_pointSize");
        s_initialized = true;
    }
    return true;
}

// GL counts vertices in an int: a larger shape is refused rather than wrapped.
bool fitsGLCount(uint64_t count, const char* function)
{
    if (count <= static_cast<uint64_t>(INT_MAX))
        return true;
    log("%s: %llu vertices are more than GL can draw at once", function, static_cast<unsigned long long>(count));
    return false;
}

// Zero-filled; null with a log line when the memory cannot be had.
VertexArray allocateVertices(uint64_t count, const char* function)
{
    if (!fitsGLCount(count, function))
        return nullptr;
    VertexArray vertices(static_cast<Vec2*>(std::calloc(static_cast<size_t>(count), sizeof(Vec2))));
    if (vertices == nullptr)
        log("%s: no memory for %llu vertices", function, static_cast<unsigned long long>(count));
    return vertices;
}

// Callers have checked that count fits GLsizei. The vertices need to live only until this returns,
// because GL reads client memory during the draw call.
void drawVertices(const Vec2* vertices, uint64_t count, GLenum mode, const Color4F& color, bool withPointSize)
{
    if (!lazyInit())
        return;
    // Uniform calls act on the current program, so this comes before them.
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    const GLfloat colorComponents[4] = {color.r, color.g, color.b, color.a};
    s_shader->setUniformLocationWith4fv(s_colorUniform, colorComponents, 1);
    if (withPointSize)
        s_shader->setUniformLocationWith1f(s_pointSizeUniform, s_pointSize);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);

    // The vertices are client memory, so no buffer may stay bound.
    GL::bindVAO(0);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed, so a Vec2 must be exactly two floats.
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glCalls.drawArrays(mode, 0, static_cast<GLsizei>(count));

    Renderer::recordDraw(static_cast<ssize_t>(count));
}

// Returns segments + 2 points: the rim, its first point again to close it, then the centre. With 4
// segments, radius 10 and angle 0 around (0, 0) that is about (10, 0), (0, 10), (-10, 0), (0,
// -10), (10, 0), (0, 0). Null for 0 segments, which would divide by zero below, or when the
// allocation is refused.
VertexArray circleVertices(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                           float scaleY, const char* function)
{
    if (segments == 0)
        return nullptr;
    VertexArray vertices = allocateVertices(uint64_t{segments} + 2, function);
    if (vertices == nullptr)
        return nullptr;
    const float coef = kFullTurn / static_cast<float>(segments);
    for (uint64_t i = 0; i <= segments; ++i)
    {
        const float rads = coef * static_cast<float>(i) + angle;
        // The scales act after the angle, so the ellipse stays aligned with the axes and the angle
        // only moves its first point.
        vertices[i] = Vec2(center.x + scaleX * (radius * std::cos(rads)), center.y + scaleY * (radius * std::sin(rads)));
    }
    vertices[uint64_t{segments} + 1] = center;
    return vertices;
}

} // namespace

// May be called twice: the second call finds no program. The old uniform locations remain, but
// lazyInit replaces them before they are used.
void free()
{
    if (s_shader != nullptr)
        s_shader->release();
    s_shader = nullptr;
    s_initialized = false;
}

void drawPoint(const Vec2& point)
{
    drawVertices(&point, 1, GL_POINTS, s_color, true);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints)
{
    if (points == nullptr || numberOfPoints == 0 || !fitsGLCount(numberOfPoints, "drawPoints"))
        return;
    drawVertices(points, numberOfPoints, GL_POINTS, s_color, true);
}

void drawLine(const Vec2& origin, const Vec2& destination)
{
    const Vec2 vertices[2] = {origin, destination};
    drawVertices(vertices, 2, GL_LINES, s_color, false);
}

// Four separate line draws around the corners; for (0, 0) and (10, 5) they run through (10, 0),
// (10, 5), (0, 5) and back.
void drawRect(Vec2 origin, Vec2 destination)
{
    drawLine(Vec2(origin.x, origin.y), Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), Vec2(destination.x, destination.y));
    drawLine(Vec2(destination.x, destination.y), Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), Vec2(origin.x, origin.y));
}

void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color)
{
    // The corners go round the edge, so the fan's triangles 0-1-2 and 0-2-3 meet along the
    // diagonal and fill the rectangle.
    const Vec2 vertices[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon)
{
    if (vertices == nullptr || numberOfPoints < 2 || !fitsGLCount(numberOfPoints, "drawPoly"))
        return;
    drawVertices(vertices, numberOfPoints, closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, s_color, false);
}

void drawSolidPoly(const Vec2* vertices, unsigned int numberOfPoints, Color4F color)
{
    if (vertices == nullptr || numberOfPoints < 2 || !fitsGLCount(numberOfPoints, "drawSolidPoly"))
        return;
    drawVertices(vertices, numberOfPoints, GL_TRIANGLE_FAN, color, false);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY)
{
    segments = segmentbound::bounded(segments, "drawCircle");
    VertexArray vertices = circleVertices(center, radius, angle, segments, scaleX, scaleY, "drawCircle");
    if (vertices == nullptr)
        return;
    // With 4 segments, 5 points close the rim; a sixth carries the strip on to the centre, drawing
    // the radius at the given angle.
    const uint64_t count = uint64_t{segments} + (drawLineToCenter ? 2 : 1);
    drawVertices(vertices.get(), count, GL_LINE_STRIP, s_color, false);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY)
{
    segments = segmentbound::bounded(segments, "drawSolidCircle");
    VertexArray vertices = circleVertices(center, radius, angle, segments, scaleX, scaleY, "drawSolidCircle");
    if (vertices == nullptr)
        return;
    // The fan starts from a rim point, which is enough for a convex shape, so the centre at the
    // end of the array is left out.
    drawVertices(vertices.get(), uint64_t{segments} + 1, GL_TRIANGLE_FAN, s_color, false);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments)
{
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments)
{
    segments = segmentbound::bounded(segments, "drawQuadBezier");
    VertexArray vertices = allocateVertices(uint64_t{segments} + 1, "drawQuadBezier");
    if (vertices == nullptr)
        return;
    float t = 0.0f;
    for (uint64_t i = 0; i < segments; ++i)
    {
        const float u = 1.0f - t;
        vertices[i] = Vec2(u * u * origin.x + 2.0f * u * t * control.x + t * t * destination.x,
                           u * u * origin.y + 2.0f * u * t * control.y + t * t * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    // Set directly, so that rounding in the summed t cannot leave the curve short of its end.
    vertices[segments] = destination;
    drawVertices(vertices.get(), uint64_t{segments} + 1, GL_LINE_STRIP, s_color, false);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments)
{
    segments = segmentbound::bounded(segments, "drawCubicBezier");
    VertexArray vertices = allocateVertices(uint64_t{segments} + 1, "drawCubicBezier");
    if (vertices == nullptr)
        return;
    float t = 0.0f;
    for (uint64_t i = 0; i < segments; ++i)
    {
        const float u = 1.0f - t;
        // The four weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
        const float a = std::pow(u, 3.0f);
        const float b = 3.0f * u * u * t;
        const float c = 3.0f * u * t * t;
        const float d = t * t * t;
        vertices[i] = Vec2(a * origin.x + b * control1.x + c * control2.x + d * destination.x,
                           a * origin.y + b * control1.y + c * control2.y + d * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    vertices[segments] = destination;
    drawVertices(vertices.get(), uint64_t{segments} + 1, GL_LINE_STRIP, s_color, false);
}

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments)
{
    if (config == nullptr || config->count() == 0 || segments == 0)
        return;
    segments = segmentbound::bounded(segments, "drawCardinalSpline");
    VertexArray vertices = allocateVertices(uint64_t{segments} + 1, "drawCardinalSpline");
    if (vertices == nullptr)
        return;
    const ssize_t count = config->count();
    // Each control point gets an equal share of the curve. With 4 points and 8 segments the share
    // is 0.25, so i = 3 gives dt = 0.375, p = 1 and lt = 0.5.
    const float deltaT = 1.0f / static_cast<float>(count);
    for (uint64_t i = 0; i <= segments; ++i)
    {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        ssize_t p = 0;
        float lt = 0.0f;
        // At dt = 1 the division would give p = count, one past the last span.
        if (dt == 1.0f)
        {
            p = count - 1;
            lt = 1.0f;
        }
        else
        {
            p = static_cast<ssize_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // p - 1 is -1 on the first span and p + 2 is count + 1 on the last, so
        // getControlPointAtIndex must accept indices outside the array.
        vertices[i] = ccCardinalSplineAt(config->getControlPointAtIndex(p - 1), config->getControlPointAtIndex(p),
                                         config->getControlPointAtIndex(p + 1),
                                         config->getControlPointAtIndex(p + 2), tension, lt);
    }
    drawVertices(vertices.get(), uint64_t{segments} + 1, GL_LINE_STRIP, s_color, false);
}

void drawCatmullRom(PointArray* points, unsigned int segments)
{
    drawCardinalSpline(points, 0.5f, segments);
}

void setDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    s_color = Color4F(r, g, b, a);
}

void setDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    s_color = Color4F(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                      static_cast<float>(a) / 255.0f);
}

void setPointSize(GLfloat pointSize)
{
    // Scaled once, when set: 4 at a factor of 2 is stored as 8, and a later change of the factor
    // does not touch it.
    s_pointSize = pointSize * Director::getInstance()->getContentScaleFactor();
}

Color4F getDrawColor()
{
    return s_color;
}

// Already scaled, so passing the result back to setPointSize would multiply by the factor again.
GLfloat getPointSize()
{
    return s_pointSize;
}

} // namespace tesmo::DrawPrimitives
